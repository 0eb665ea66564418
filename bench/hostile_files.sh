#!/usr/bin/env bash
# Hostile number files at full size, each imported into the shown list in a
# process of its own (build/bin/hostile_import): time, and peak resident size
# over the start. The files are made in a temporary folder (about 3.7 GB) and
# removed at the end. Each run is given at most 10 minutes.
# Usage: bench/hostile_files.sh [hostile_import binary] (default build/bin/hostile_import).
set -euo pipefail
cd "$(dirname "$0")/.."
import=${1:-build/bin/hostile_import}
[[ -x $import ]] || { echo "no $import: build the default preset first" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

numbers() {  # 11-digit numbers, CR LF
  seq 0 $(( $1 - 1 )) | awk '{ printf "1%010d\r\n", ($1 * 7919) % 10000000000 }'
}

head -c 1G /dev/urandom >"$dir/random-1g.bin"
head -c 1G /dev/urandom | tr '\000' '1' >"$dir/random-no-zero-1g.bin"
{ printf '\xff\xfe'; head -c 1G /dev/urandom; } >"$dir/utf16-mark-random-1g.bin"
yes 1234567890 | tr -d '\n' | head -c 100M >"$dir/one-line-100m.txt" || true
head -c 10000000 /dev/zero | tr '\0' '\n' >"$dir/empty-lines-lf.txt"
yes $'\r' | head -n 10000000 >"$dir/empty-lines-crlf.txt" || true
numbers 10000000 >"$dir/numbers-10m.txt"
{ printf '\xff\xfe'; iconv -f ASCII -t UTF-16LE "$dir/numbers-10m.txt"; } >"$dir/numbers-10m-utf16.txt"
{ printf '\xef\xbb\xbf'; cat "$dir/numbers-10m.txt"; } >"$dir/numbers-10m-utf8.txt"
# Written out before measuring, so that no write-back competes with the reads.
sync

run() {  # label file
  printf '%-34s ' "$1"
  # The toolkit's notes on the offscreen platform go to stderr.
  timeout 600 "$import" "$2" 2>/dev/null || echo "did not finish (status $?)"
}
run "random bytes, 1 GiB" "$dir/random-1g.bin"
run "random bytes but zero, 1 GiB" "$dir/random-no-zero-1g.bin"
run "UTF-16 mark, then random, 1 GiB" "$dir/utf16-mark-random-1g.bin"
run "binary: hostile_import itself" "$import"
[[ -f build/bin/qt_tests ]] && run "binary: build/bin/qt_tests" build/bin/qt_tests
run "one line of 100 MiB" "$dir/one-line-100m.txt"
run "10M empty lines, LF" "$dir/empty-lines-lf.txt"
run "10M empty lines, CR LF" "$dir/empty-lines-crlf.txt"
run "10M numbers, CR LF" "$dir/numbers-10m.txt"
run "10M numbers, UTF-16" "$dir/numbers-10m-utf16.txt"
run "10M numbers, UTF-8 with its mark" "$dir/numbers-10m-utf8.txt"
