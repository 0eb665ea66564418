#!/usr/bin/env bash
# A program's walk over the real adb server: a private server on a
# free port with adb-sim connected, then the walk's tests. Skipped (77) when
# adb is not installed. The walk is a command: the Windows program's walk
# runs under tools/wine-run and reaches the same server on 127.0.0.1.
#   program_walk_test.sh ADB_SIM WALK_COMMAND...
set -uo pipefail
sim_bin=$1
shift
walk=("$@")
if ! command -v adb >/dev/null 2>&1; then
  echo "SKIP: adb is not installed (scripts/ensure-deps test installs Debian's adb)"
  exit 77
fi
work=$(mktemp -d)
sim_pid=
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
export HOME=$work ANDROID_ADB_SERVER_PORT=$port
cleanup() {
  adb -P "$port" kill-server >/dev/null 2>&1
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# A busy call stays up for a few polls: one over between two polls is never
# seen off-hook (the slower program under wine missed 500 ms ones).
"$sim_bin" --plan answered,unanswered,busy,answered,busy,unanswered,answered \
  --ring-ms 1000 --talk-ms 1000 --busy-ms 1500 > "$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q '^listening ' "$work/sim.log" && break; sleep 0.1; done
serial=127.0.0.1:$(sed -n 's/^listening 127.0.0.1://p' "$work/sim.log")
timeout 30 adb -P "$port" start-server >/dev/null 2>&1
timeout 20 adb -P "$port" connect "$serial" | grep -q 'connected to' || { echo "FAIL: adb connect"; exit 1; }
for _ in $(seq 50); do
  adb -P "$port" devices | grep -q "^$serial[[:space:]]device\$" && break
  sleep 0.1
done
ADB_WALK_PORT=$port ADB_WALK_SERIAL=$serial ADB_WALK_NO_SERVER_PORT=$(free_port) \
  timeout 200 "${walk[@]}"
status=$?
echo "--- adb-sim's log:"
cat "$work/sim.log"
exit $status
