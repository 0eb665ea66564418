#!/usr/bin/env bash
# Time from process start to the main window being mapped, over repeated runs
# on a virtual display. Usage: bench/startup.sh [runs] [program...] (default
# 20 runs of build/bin/batch-dialer). With several programs (say a build from
# before a change and one from after), their runs alternate, so that each
# sees the same load; a line of figures for each.
# Run it under a display, e.g.: tools/with-xvfb bench/startup.sh 20
set -euo pipefail
runs=${1:-20}
shift || true
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$(dirname "$0")/../build/bin/batch-dialer")
declare -A times=()
for _ in $(seq "$runs"); do
  for bin in "${programs[@]}"; do
    start=$(date +%s%N)
    "$bin" 2>/dev/null &
    pid=$!
    # Poll ourselves: xdotool's own --sync waits in half-second steps.
    until xdotool search --onlyvisible --name "批量打电话工具" >/dev/null 2>&1; do
      kill -0 "$pid" 2>/dev/null || { echo "$bin ended before its window showed" >&2; exit 1; }
      sleep 0.01
    done
    end=$(date +%s%N)
    times[$bin]+="$(( (end - start) / 1000000 )) "
    kill "$pid"; wait "$pid" 2>/dev/null || true
  done
done
for bin in "${programs[@]}"; do
  sorted=$(printf '%s\n' ${times[$bin]} | sort -n)
  median=$(sed -n "$(( (runs + 1) / 2 ))p" <<<"$sorted")
  echo "$bin: runs=$runs min=$(head -1 <<<"$sorted")ms median=${median}ms max=$(tail -1 <<<"$sorted")ms"
done
