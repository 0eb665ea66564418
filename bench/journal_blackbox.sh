#!/usr/bin/env bash
# The session journal seen from outside, on the real program: the import of a
# 10-line and of a 10,000,000-line file dropped on the list, with the journal
# and without one (its folder unwritable), and the restore of the 10M list at
# the next start: from the start to the box that offers it, from OK to the
# window taking input again (the list shown and laid out: a drag hovering over
# it is answered), and then the drop of a 10-line file that replaces the list.
#
# Usage: tools/with-xvfb bench/journal_blackbox.sh [linux|windows] [RUNS] [all|import|restore]
# windows runs build-windows/bin/batch-dialer.exe under wine in a prefix of
# its own. The drop times are from sending the drop to the program's
# XdndFinished (sent once its drop handler has returned).
#
# BENCH_BIN runs another build of the Linux program (say one from before a
# change), BENCH_ENV a command before it (e.g. "env NAME=VALUE"). On Linux
# each 10M import also reports how much of the program's memory the kernel
# holds in huge pages (AnonHugePages in /proc/PID/smaps).
#
# The display gets a window manager (openbox, `apt-get install openbox`), as a
# user's desktop has: without one, wine waits 2 s for the manager each time a
# window such as the box is hidden, which no user sees.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-linux}
runs=${2:-3}
parts=${3:-all}
work=$(mktemp -d)
wm_pid=""
trap 'stop_program; [ "$mode" = windows ] && { wineserver -k 2>/dev/null || true; }; [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; rm -rf "$work"' EXIT
cc -O1 -D_POSIX_C_SOURCE=200809L tools/xdnd-drop/xdnd_drop.c -lX11 -o "$work/xdnd-drop"
pid=""
if [ "${BENCH_WM:-openbox}" = openbox ] && command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
else
  echo "no window manager (openbox): under wine each hidden window costs 2 s more" >&2
fi

if [ "$mode" = windows ]; then
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  wineserver -p
  class=batch-dialer.exe
  data_arg() { echo "Z:${1//\//\\}"; }
  launch() { BATCH_DIALER_DATA_DIR=$(data_arg "$1") LC_ALL=zh_CN.UTF-8 wine build-windows/bin/batch-dialer.exe 2>/dev/null & pid=$!; }
else
  class=batch-dialer
  launch() { BATCH_DIALER_DATA_DIR=$1 ${BENCH_ENV:-} "${BENCH_BIN:-build/bin/batch-dialer}" 2>/dev/null & pid=$!; }
fi

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
windows_of_program() { xdotool search --onlyvisible --class "$class" 2>/dev/null || true; }
# The main window is the first to show; a box is any other.
wait_windows() {
  until [ "$(windows_of_program | wc -l)" -ge "$1" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended" >&2; exit 1; }
    sleep 0.01
  done
}
stop_program() {
  [ -n "$pid" ] || return 0
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  sleep 0.3
}
# A drop's import runs on a worker: the drop is answered before the list has
# its rows. It is whole, and kept, once the journal holds all of its text
# beside the database and the log has taken the record naming it (the log
# has grown since before the drop, then stays still for half a second).
wal_state() { stat -c %s:%Y "$1"/*-wal 2>/dev/null || true; }
wait_journaled() {
  local size before=$3 last="" same=0 now
  size=$(stat -c %s "$2")
  until [ -n "$(find "$1" -name '*.import-*' -size "${size}c" 2>/dev/null)" ] &&
    [ "$(wal_state "$1")" != "$before" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended" >&2; exit 1; }
    sleep 0.05
  done
  while [ $same -lt 5 ]; do
    now=$(wal_state "$1")
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0 last=$now; fi
    sleep 0.1
  done
}
drop_ms() {
  local begin
  begin=$(now_ms)
  "$work/xdnd-drop" "$@" >/dev/null
  echo $(($(now_ms) - begin))
}

printf '13800000001\r\n%.0s' $(seq 10) >"$work/small.txt"
seq -f '138%08.0f' 1 10000000 | sed 's/$/\r/' >"$work/big.txt"
cat "$work/big.txt" >/dev/null

declare -A results
huge=()
[ "$parts" = restore ] || for journal in with without; do
  for file in small big; do
    times=()
    for _ in $(seq "$runs"); do
      rm -rf "$work/data"
      # Without: a file where the folder would be, so no journal can be kept.
      if [ $journal = with ]; then mkdir -p "$work/data"; else : >"$work/data"; fi
      launch "$work/data"
      wait_windows 1
      main=$(windows_of_program | head -1)
      times+=("$(drop_ms "$main" 100 200 "$work/$file.txt")")
      if [ "$mode" = linux ] && [ $file = big ]; then
        huge+=("$(awk '/^AnonHugePages:/ { kb += $2 } END { print kb }' "/proc/$pid/smaps")")
      fi
      stop_program
    done
    results[$journal-$file]=$(printf '%s\n' "${times[@]}" | median)
    echo "import $file, $journal journal: ${times[*]} ms" >&2
  done
done
rm -rf "$work/data"

# The restore: a 10M list imported with the journal, the program killed.
offer=() shown=() replaced=()
[ "$parts" = import ] || for _ in $(seq "$runs"); do
  rm -rf "$work/data"
  mkdir -p "$work/data"
  launch "$work/data"
  wait_windows 1
  main=$(windows_of_program | head -1)
  wal=$(wal_state "$work/data")
  drop_ms "$main" 100 200 "$work/big.txt" >/dev/null
  wait_journaled "$work/data" "$work/big.txt" "$wal"
  stop_program
  begin=$(now_ms)
  launch "$work/data"
  wait_windows 2
  offer+=($(($(now_ms) - begin)))
  # The box is the one with its title; the window manager may list it first.
  main="" box=""
  for w in $(windows_of_program); do
    if [ "$(xdotool getwindowname "$w")" = "信息：" ]; then box=$w; else main=$w; fi
  done
  begin=$(now_ms)
  xdotool windowfocus --sync "$box" key Return
  shown+=($(($(now_ms) - begin + $(drop_ms --probe "$main" 100 200 "$work/small.txt"))))
  replaced+=("$(drop_ms "$main" 100 200 "$work/small.txt")")
  stop_program
done
echo "restore, start to the box: ${offer[*]} ms; OK to the window taking input: ${shown[*]} ms;" \
     "then a 10-line drop replacing the list: ${replaced[*]} ms" >&2

echo "mode=$mode runs=$runs"
[ ${#huge[@]} -eq 0 ] || echo "huge pages after each 10M import: ${huge[*]} kB" \
  "(transparent huge pages: $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null))"
echo "import of 10 lines: with journal ${results[with-small]:-} ms, without ${results[without-small]:-} ms"
echo "import of 10M lines: with journal ${results[with-big]:-} ms, without ${results[without-big]:-} ms"
echo "restore of 10M rows: start to box $(printf '%s\n' "${offer[@]}" | median) ms," \
     "OK to list taking input $(printf '%s\n' "${shown[@]}" | median) ms," \
     "a 10-line drop replacing it $(printf '%s\n' "${replaced[@]}" | median) ms"
