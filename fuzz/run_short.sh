#!/bin/sh
# Runs a fuzzer for a bounded number of inputs, starting from the checked-in
# seeds. What it finds new goes to a temporary folder, never to the seeds; a
# crashing input is left in the working folder. Exits 77 (skipped) when the
# fuzzer has not been built; a fault found fails (libFuzzer's own exit code
# for one is 77 too, which would read as skipped).
set -eu
fuzzer=$1
seeds=$2
runs=$3
if [ ! -x "$fuzzer" ]; then
  echo "not built: $fuzzer (cmake --preset fuzz && cmake --build --preset fuzz)"
  exit 77
fi
found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
"$fuzzer" -runs="$runs" -timeout=1 -rss_limit_mb=512 -error_exitcode=1 -timeout_exitcode=1 \
  "$found" "$seeds"
