#!/usr/bin/env bash
# Three phones on one list for a program's walk: a private adb server on a
# free port with adb-sim connected, and phone-sim's team of two, started once
# the walk says it listens (in TEAM_WALK_DIR). 127.0.0.2 leaves before its
# first report, 127.0.0.3 after BCDH. The export the walk leaves is read back
# here. Skipped (77) when adb is not installed. With TEAM_WALK_SHOT=FILE.png
# and a display, the phones' view is captured when the walk asks for it.
#   team_walk_test.sh ADB_SIM PHONE_SIM WALK_COMMAND...
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sim_bin=$1
team_bin=$2
shift 2
walk=("$@")
if ! command -v adb >/dev/null 2>&1; then
  echo "SKIP: adb is not installed (scripts/ensure-deps test installs Debian's adb)"
  exit 77
fi
work=$(mktemp -d)
sim_pid=
team_pid=
watch_pid=
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
export HOME=$work ANDROID_ADB_SERVER_PORT=$port
cleanup() {
  adb -P "$port" kill-server >/dev/null 2>&1
  for pid in $watch_pid $team_pid $sim_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
"$sim_bin" --plan answered --ring-ms 800 --talk-ms 800 > "$work/adb-sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q '^listening ' "$work/adb-sim.log" && break; sleep 0.1; done
serial=127.0.0.1:$(sed -n 's/^listening 127.0.0.1://p' "$work/adb-sim.log")
timeout 30 adb -P "$port" start-server >/dev/null 2>&1
timeout 20 adb -P "$port" connect "$serial" | grep -q 'connected to' || { echo "FAIL: adb connect"; exit 1; }
for _ in $(seq 50); do
  adb -P "$port" devices | grep -q "^$serial[[:space:]]device\$" && break
  sleep 0.1
done
tcp_port=$(free_port)
# The team once the program listens; the view's capture when the walk asks.
(
  for _ in $(seq 600); do [ -f "$work/listening" ] && break; sleep 0.1; done
  "$team_bin" --port "$tcp_port" --phones 2 --ring-ms 4000 --talk-ms 500 \
    --phone 1:mode=leave,gap-ms=2500 --phone 2:mode=leave-ringing > "$work/phones.log" 2>&1 &
  echo $! > "$work/team.pid"
  [ -n "${TEAM_WALK_SHOT:-}" ] || exit 0
  for _ in $(seq 900); do [ -f "$work/shot-ready" ] && break; sleep 0.1; done
  window=$(xdotool search --name "$(printf '\xe6\x89\x8b\xe6\x9c\xba\xe5\x88\x97\xe8\xa1\xa8')" 2>/dev/null | tail -1)
  import -frame -window "${window:-root}" "$TEAM_WALK_SHOT" && echo "the phones' view: $TEAM_WALK_SHOT"
  touch "$work/shot-done"
) &
watch_pid=$!
TEAM_WALK_DIR=$work ADB_WALK_PORT=$port ADB_WALK_SERIAL=$serial TEAM_WALK_TCP_PORT=$tcp_port \
  timeout 150 "${walk[@]}"
status=$?
[ -f "$work/team.pid" ] && team_pid=$(cat "$work/team.pid")
if [ $status = 0 ] && [ -f "$work/expected" ]; then
  echo "--- the export read back:"
  mapfile -t expected < "$work/expected"
  python3 "$here/../e2e/check_export.py" --labels "$work/results.csv" "${expected[@]}" &&
    echo "the export reads as the list, 手机 last" || status=1
fi
echo "--- phone-sim's output:"
cat "$work/phones.log"
echo "--- adb-sim's log:"
cat "$work/adb-sim.log"
exit $status
