#!/usr/bin/env bash
# The Windows program's two ends under wine, seen from outside: closed, it
# ends with 0 after its exit step; after the fatal error its box shows (title,
# text) over the window, and once dismissed the program ends with -1 (wine
# hands its caller the low byte, 255) without the exit step. Another
# exception in a handler is a line for support, and the program goes on.
#
# Usage: tests/win32/fatal_test.sh SESSION_DIR WIN_BIN_DIR
set -euo pipefail
session=$1
win_bin=$2
here=$(cd "$(dirname "$0")" && pwd)
wine_run=("$here/../../tools/wine-run" --session "$session")
DISPLAY=$(cat "$session/display")
export DISPLAY
out=$(mktemp)
err=$(mktemp)
probe_pid=""
trap '[ -n "$probe_pid" ] && kill -KILL "$probe_pid" 2>/dev/null; rm -f "$out" "$err"' EXIT
fail() { echo "FAIL: $*" >&2; echo "--- the probe said:" >&2; cat "$out" >&2; exit 1; }

wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

"${wine_run[@]}" "$win_bin/program-probe.exe" close >"$out"
grep -q "shown 1" "$out" || fail "the window was not shown before closing"
[ "$(grep -c exit-step "$out")" = 1 ] || fail "the exit step did not run once on close"

status=0
BATCH_DIALER_DEBUG=1 "${wine_run[@]}" "$win_bin/program-probe.exe" throw >"$out" 2>"$err" || status=$?
[ "$status" = 0 ] || fail "exit code $status after an exception in a handler, not 0"
grep -q "unexpected error in a handler: probe" "$err" || fail "no line for the exception: $(cat "$err")"
[ "$(grep -c exit-step "$out")" = 1 ] || fail "the exit step did not run once after the exception"

"${wine_run[@]}" "$win_bin/program-probe.exe" fatal >"$out" &
probe_pid=$!
box() { "${wine_run[@]}" "$win_bin/win-probe.exe" boxes | grep "^错误"$'\t'; }
wait_for 30 box || fail "no fatal error box"
expected=$'错误\t运行时出错!\\r\\n\\r\\n错误代码：1\\r\\n\\r\\n错误信息：数组成员引用下标超出定义范围\\r\\n'
[ "$(box)" = "$expected" ] || fail "the box reads: $(box)"

# Its OK button ends the program.
for w in $(xdotool search --onlyvisible --class program-probe.exe); do
  if [ "$(xprop -id "$w" _NET_WM_NAME)" = '_NET_WM_NAME(UTF8_STRING) = "错误"' ]; then
    xdotool windowfocus --sync "$w"
    xdotool key Return
  fi
done
status=0
wait "$probe_pid" || status=$?
probe_pid=""
[ "$status" = 255 ] || fail "exit code $status after the fatal error box, not 255 (-1)"
! grep -q exit-step "$out" || fail "the exit step ran after the fatal error"
echo "fatal error test passed"
