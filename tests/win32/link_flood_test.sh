#!/usr/bin/env bash
# The Windows program's phone link under wine against misbehaving peers on
# 127.0.0.1:12345: one connection that sends 100 MiB with no status code in
# it, then 1,000 connect/close cycles. The program must stay alive with its
# window's loop turning, at most one link box open, and bounded memory.
# Prints the figures (time, resident size of the program's process) for
# BENCHMARKS.md; only the bounds are checked.
#
# Usage: tests/win32/link_flood_test.sh SESSION_DIR WIN_BIN_DIR
set -euo pipefail
session=$1
win_bin=$2
here=$(cd "$(dirname "$0")" && pwd)
wine_run=("$here/../../tools/wine-run" --session "$session")
DISPLAY=$(cat "$session/display")
export DISPLAY
program_pid=""
trap '[ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
probe() { timeout 20 "${wine_run[@]}" "$win_bin/win-probe.exe" "$@"; }
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}
# The program's process is a Linux process: its sizes are in /proc.
kib() { awk -v f="$1:" '$1 == f { print $2 }' "/proc/$program_pid/status"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
# The window's thread answers a sent message: its loop (or a box's) turns.
answers() { [ "$(probe rows)" = 0 ]; }
boxes() { probe boxes | grep -c "^信息：" || true; }
has_box() { [ "$(boxes)" = 1 ]; }
all_closed() { [ -z "$(ss -Htn '( sport = :12345 )')" ]; }

"${wine_run[@]}" "$win_bin/batch-dialer.exe" &
program_pid=$!
wait_for 30 answers || fail "the program did not come up"
start_kib=$(kib VmRSS)

started=$(now)
# 100 MiB of "x": no code, no ";", nothing to hold.
(head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' x >/dev/tcp/127.0.0.1/12345) &
flood_pid=$!
answered=0
while kill -0 "$flood_pid" 2>/dev/null; do
  if answers; then answered=$((answered + 1)); fi
done
wait "$flood_pid" || fail "the flood was refused"
flood_seconds=$(since "$started")
[ $answered -gt 0 ] || fail "the window never answered during the flood"
wait_for 20 has_box || fail "no link box after the flood"
kill -0 "$program_pid" 2>/dev/null || fail "the program died in the flood"
answers || fail "the window does not answer after the flood"
after_flood_kib=$(kib VmRSS)
echo "flood 100 MiB: ${flood_seconds} s; resident $(mib "$start_kib") MiB before," \
  "$(mib "$after_flood_kib") MiB after, process peak $(mib "$(kib VmHWM)") MiB;" \
  "the window answered $answered times meanwhile"

started=$(now)
for _ in $(seq 1000); do
  exec 3<>/dev/tcp/127.0.0.1/12345 || fail "a connection was refused"
  exec 3>&-
done
# Accepted and closed by the program: nothing of them is left on the port.
wait_for 60 all_closed || fail "connections left on the port: $(ss -Htn '( sport = :12345 )' | wc -l)"
cycle_seconds=$(since "$started")
kill -0 "$program_pid" 2>/dev/null || fail "the program died in the connect cycles"
answers || fail "the window does not answer after the connect cycles"
[ "$(boxes)" = 1 ] || fail "$(boxes) link boxes open, not one"
after_cycles_kib=$(kib VmRSS)
echo "connect cycles 1,000: ${cycle_seconds} s; resident $(mib "$after_cycles_kib") MiB after," \
  "process peak $(mib "$(kib VmHWM)") MiB"

# Bounds as on Linux: the flood is read and dropped, not kept, and each
# connection gives back what it took.
[ $((after_flood_kib - start_kib)) -lt $((32 * 1024)) ] ||
  fail "the flood grew the program by $(mib $((after_flood_kib - start_kib))) MiB"
[ $((after_cycles_kib - after_flood_kib)) -lt $((16 * 1024)) ] ||
  fail "the cycles grew the program by $(mib $((after_cycles_kib - after_flood_kib))) MiB"
echo "phone link flood test passed"
