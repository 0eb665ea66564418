#!/usr/bin/env bash
# Time from process start to the main window being mapped, over repeated runs
# on a virtual display. Usage: bench/startup.sh [runs] (default 20).
# Run it under a display, e.g.: tools/with-xvfb bench/startup.sh 20
set -euo pipefail
runs=${1:-20}
bin=$(dirname "$0")/../build/bin/batch-dialer
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$bin" 2>/dev/null &
  pid=$!
  # Poll ourselves: xdotool's own --sync waits in half-second steps.
  until xdotool search --onlyvisible --name "批量打电话工具" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "batch-dialer ended before its window showed" >&2; exit 1; }
    sleep 0.01
  done
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(sed -n "$(( (runs + 1) / 2 ))p" <<<"$sorted")
echo "runs=$runs min=$(head -1 <<<"$sorted")ms median=${median}ms max=$(tail -1 <<<"$sorted")ms"
