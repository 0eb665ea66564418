#!/usr/bin/env bash
# The real program, offscreen, plays a long batch against a phone-sim phone in
# chaos mode (every disorder; blank rows in the number file) and prints the
# figures for BENCHMARKS.md: calls, wall time, dial commands the phone never
# saw on its live connection (each of them had to be re-sent), chaos events,
# the program's peak resident size.
# Usage: bench/chaos_soak.sh [build dir] [calls] [seed] [kinds] [blank rows: yes|no]
#        (defaults: build, 300, 1, all, yes)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
calls=${2:-300}
seed=${3:-1}
kinds=${4:-all}
blank=()
[ "${5:-yes}" = no ] && blank=(--no-blank-rows)
log=$(mktemp)
out=$(mktemp)
trap 'rm -f "$log" "$out"' EXIT

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "command: soak_probe soak --calls $calls --seed $seed --kinds $kinds ${blank[*]:-}"
# Allow about 1.5 s a call (the program's tick is a second) and some for drops;
# the probe itself gives up after 30 s without a call ending.
QT_QPA_PLATFORM=offscreen timeout $((calls * 3 + 120)) \
  "$build/bin/soak_probe" soak --sim "$build/bin/phone-sim" --calls "$calls" --seed "$seed" \
  --kinds "$kinds" "${blank[@]}" --stall-s 30 --log "$log" >"$out" 2>&1
status=$?
grep -E '^(figure|chaos by kind|check failed|program-exit|probe )' "$out" | head -60
if [ "$status" -gt 128 ]; then echo "the probe died: signal $((status - 128))"; fi
exit "$status"
