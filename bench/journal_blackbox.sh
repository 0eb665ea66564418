#!/usr/bin/env bash
# The session journal seen from outside, on the real program: the import of a
# 10-line and of a 10,000,000-line file dropped on the list, with the journal
# and without one (its folder unwritable), and the restore of the 10M list at
# the next start: from the start to the box that offers it, and from OK to the
# window taking the next drop (the list shown and laid out).
#
# Usage: tools/with-xvfb bench/journal_blackbox.sh [linux|windows] [RUNS]
# windows runs build-windows/bin/batch-dialer.exe under wine in a prefix of
# its own. The drop times are from sending the drop to the program's
# XdndFinished (sent once its drop handler has returned).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-linux}
runs=${2:-3}
work=$(mktemp -d)
trap 'stop_program; [ "$mode" = windows ] && { wineserver -k 2>/dev/null || true; }; rm -rf "$work"' EXIT
cc -O1 -D_POSIX_C_SOURCE=200809L tools/xdnd-drop/xdnd_drop.c -lX11 -o "$work/xdnd-drop"
pid=""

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
  launch() { BATCH_DIALER_DATA_DIR=$1 build/bin/batch-dialer 2>/dev/null & pid=$!; }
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
drop_ms() {
  local begin
  begin=$(now_ms)
  "$work/xdnd-drop" "$1" 100 200 "$2" >/dev/null
  echo $(($(now_ms) - begin))
}

printf '13800000001\r\n%.0s' $(seq 10) >"$work/small.txt"
seq -f '138%08.0f' 1 10000000 | sed 's/$/\r/' >"$work/big.txt"
cat "$work/big.txt" >/dev/null

declare -A results
for journal in with without; do
  for file in small big; do
    times=()
    for _ in $(seq "$runs"); do
      rm -rf "$work/data"
      # Without: a file where the folder would be, so no journal can be kept.
      if [ $journal = with ]; then mkdir -p "$work/data"; else : >"$work/data"; fi
      launch "$work/data"
      wait_windows 1
      main=$(windows_of_program | head -1)
      times+=("$(drop_ms "$main" "$work/$file.txt")")
      stop_program
    done
    results[$journal-$file]=$(printf '%s\n' "${times[@]}" | median)
    echo "import $file, $journal journal: ${times[*]} ms" >&2
  done
done
rm -rf "$work/data"

# The restore: a 10M list imported with the journal, the program killed.
offer=() shown=()
for _ in $(seq "$runs"); do
  rm -rf "$work/data"
  mkdir -p "$work/data"
  launch "$work/data"
  wait_windows 1
  main=$(windows_of_program | head -1)
  drop_ms "$main" "$work/big.txt" >/dev/null
  stop_program
  begin=$(now_ms)
  launch "$work/data"
  wait_windows 2
  offer+=($(($(now_ms) - begin)))
  main=""
  for w in $(windows_of_program); do
    [ -z "$main" ] && main=$w || box=$w
  done
  begin=$(now_ms)
  xdotool windowfocus --sync "$box" key Return
  shown+=($(($(now_ms) - begin + $(drop_ms "$main" "$work/small.txt"))))
  stop_program
done
echo "restore, start to the box: ${offer[*]} ms; OK to the next drop taken: ${shown[*]} ms" >&2

echo "mode=$mode runs=$runs"
echo "import of 10 lines: with journal ${results[with-small]} ms, without ${results[without-small]} ms"
echo "import of 10M lines: with journal ${results[with-big]} ms, without ${results[without-big]} ms"
echo "restore of 10M rows: start to box $(printf '%s\n' "${offer[@]}" | median) ms," \
     "OK to list taking input $(printf '%s\n' "${shown[@]}" | median) ms"
