#!/usr/bin/env bash
# Connect/close storm: the real program (offscreen platform, real message
# boxes that nobody dismisses) takes CYCLES connections from one phone-sim,
# each closed right after it connected. Prints the most message boxes open at
# once, the main thread's stack (VmStk) and the resident size (VmRSS, VmHWM)
# before and after, and whether the program still takes a report afterwards.
# A program that dies on the way is reported with its signal and its last
# figures (printed every 500 boxes).
# Usage: bench/link_storm.sh [build dir] [cycles]   (defaults: build, 20000)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cycles=${2:-20000}
out=$(mktemp)
trap 'rm -f "$out"' EXIT

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), stack limit $(ulimit -s) KiB"
echo "command: soak_probe storm --cycles $cycles"
start=$(date +%s%N)
QT_QPA_PLATFORM=offscreen timeout 1200 \
  "$build/bin/soak_probe" storm --sim "$build/bin/phone-sim" --cycles "$cycles" >"$out" 2>&1
status=$?
end=$(date +%s%N)
grep -E '^(figure|alive|phone: storm (done|stopped)|program-exit|probe )' "$out"
if [ "$status" -gt 128 ]; then
  echo "the program died: signal $((status - 128)) after $(( (end - start) / 1000000 )) ms"
  echo "its last figures: $(grep '^progress' "$out" | tail -1)"
fi
echo "wall: $(( (end - start) / 1000000 )) ms, exit status $status"
exit "$status"
