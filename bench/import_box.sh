#!/usr/bin/env bash
# A whole import seen from outside: a file whose last number repeats its
# first is dropped on the window, and the time from the drop to the repeats
# box is taken (the rows read, recorded, shown and checked), for a file of 10
# lines and one of 10,000,000, each on a fresh start with a journal.
#   unshare -n sh -c 'ip link set lo up && tools/with-xvfb bench/import_box.sh [linux|windows] [RUNS]'
# Build first (the default preset, or the windows one for the .exe).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-linux}
runs=${2:-3}
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ "$mode" = windows ] && { wineserver -k 2>/dev/null || true; }; rm -rf "$work"' EXIT
cc -O1 -D_POSIX_C_SOURCE=200809L tools/xdnd-drop/xdnd_drop.c -lX11 -o "$work/xdnd-drop"
printf '1380000000%d\r\n' 1 2 3 4 5 6 7 8 9 >"$work/small.txt"
echo 13800000001 >>"$work/small.txt"
{ seq -f '138%08.0f' 1 9999999 | sed 's/$/\r/'; echo 13800000001; } >"$work/big.txt"
if [ "$mode" = windows ]; then
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  wineserver -p
  class=batch-dialer.exe
  launch() {
    BATCH_DIALER_ADB_PORT=off BATCH_DIALER_DATA_DIR="Z:${1//\//\\}" LC_ALL=zh_CN.UTF-8 \
      wine build-windows/bin/batch-dialer.exe 2>/dev/null &
    pid=$!
  }
else
  class=batch-dialer
  launch() { BATCH_DIALER_ADB_PORT=off BATCH_DIALER_DATA_DIR=$1 build/bin/batch-dialer 2>/dev/null & pid=$!; }
fi
now_ms() { echo $(($(date +%s%N) / 1000000)); }
windows() { xdotool search --onlyvisible --class "$class" 2>/dev/null | wc -l; }
for file in small big; do
  times=()
  for _ in $(seq "$runs"); do
    rm -rf "$work/data" && mkdir -p "$work/data"
    launch "$work/data"
    until [ "$(windows)" -ge 1 ]; do sleep 0.01; done
    sleep 1
    main=$(xdotool search --onlyvisible --class "$class" | head -1)
    begin=$(now_ms)
    # The box may come before the drop is answered (a small file is read
    # at once): the drop is not waited for.
    "$work/xdnd-drop" "$main" 150 250 "$work/$file.txt" >/dev/null 2>&1 &
    until [ "$(windows)" -ge 2 ]; do sleep 0.01; done
    times+=($(($(now_ms) - begin)))
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
    sleep 0.5
  done
  echo "$mode: drop of $file.txt to the repeats box: ${times[*]} ms"
done
