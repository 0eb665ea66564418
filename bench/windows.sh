#!/usr/bin/env bash
# The Windows program under wine: time from start to the window shown (warm:
# the wine server and the program file stay cached between runs), and the
# import of 1,000,000 and 10,000,000 numbers dropped on the window until the
# list holds them. Run it on a display of its own, in a network of its own so
# no other program's phone or port gets in the way:
#   unshare -n sh -c 'ip link set lo up && tools/with-xvfb bench/windows.sh [runs]'
# Build first: cmake --preset windows && cmake --build --preset windows
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
bin=build-windows/bin
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cc -O1 -D_POSIX_C_SOURCE=200809L tools/xdnd-drop/xdnd_drop.c -lX11 -o "$work/xdnd-drop"
wineboot -i >/dev/null 2>&1
wineserver -w
# Kept running between starts, as on a PC where the system is up already.
wineserver -p

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

start_program() {
  LC_ALL=zh_CN.UTF-8 BATCH_DIALER_DEBUG=${1:-0} wine "$bin/batch-dialer.exe" 2>"$work/stderr" &
  pid=$!
  until wid=$(xdotool search --onlyvisible --class batch-dialer.exe 2>/dev/null | head -1) && [ -n "$wid" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "batch-dialer.exe ended before its window showed" >&2; exit 1; }
    sleep 0.01
  done
}

stop_program() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }

echo "exe size: $(stat -c %s "$bin/batch-dialer.exe") bytes"

# A first start fills the caches; it is not counted.
start_program; stop_program
times=()
for _ in $(seq "$runs"); do
  begin=$(date +%s%N)
  start_program
  end=$(date +%s%N)
  times+=($(( (end - begin) / 1000000 )))
  stop_program
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "start to window shown: runs=$runs min=$(head -1 <<<"$sorted")ms median=$(median <<<"$sorted")ms max=$(tail -1 <<<"$sorted")ms"

for rows in 1000000 10000000; do
  file="$work/numbers-$rows.txt"
  seq -f '138%08.0f' 1 "$rows" | sed 's/$/\r/' >"$file"
  cat "$file" >/dev/null  # in the page cache, as a file just saved would be
  outside=() inside=() grown=()
  for _ in 1 2 3; do
    start_program 1
    before=$(wine "$bin/list_probe.exe" 0)
    begin=$(date +%s%N)
    "$work/xdnd-drop" "$wid" 100 200 "$file" >/dev/null
    after=$(wine "$bin/list_probe.exe" "$rows")
    seen=$(sed 's/.*seen_ns=\([0-9]*\).*/\1/' <<<"$after")
    outside+=($(( (seen - begin) / 1000000 )))
    inside+=("$(sed -n 's/.*import: [0-9]* rows shown in \([0-9.]*\) ms.*/\1/p' "$work/stderr" | head -1)")
    private_before=$(sed 's/.*private_kib=\([0-9]*\).*/\1/' <<<"$before")
    private_after=$(sed 's/.*private_kib=\([0-9]*\).*/\1/' <<<"$after")
    grown+=($(( (private_after - private_before) / 1024 )))
    echo "  $rows rows: $after" >&2
    stop_program
  done
  echo "import of $rows numbers ($(( $(stat -c %s "$file") / 1000000 )) MB): drop to rows listed" \
       "median $(printf '%s\n' "${outside[@]}" | median) ms;" \
       "inside the program (drop handler to list painted) median $(printf '%s\n' "${inside[@]}" | median) ms;" \
       "private memory grown median $(printf '%s\n' "${grown[@]}" | median) MiB"
done
