#!/usr/bin/env bash
# adb-sim through Debian's real adb: a private adb server on a free port
# connects to the simulated phone, and the three shell commands of the adb
# link are run through it. Skipped (77) when adb is not installed.
#   real_adb_test.sh ADB_SIM [ADB_LINK_PROBE]
set -uo pipefail
sim_bin=$1
probe_bin=${2:-}
if ! command -v adb >/dev/null 2>&1; then
  echo "SKIP: adb is not installed (scripts/ensure-deps test installs Debian's adb)"
  exit 77
fi
work=$(mktemp -d)
sim_pid=
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# The server keeps its keys under HOME: a private one leaves the user's alone.
export HOME=$work ANDROID_ADB_SERVER_PORT=$port
cleanup() {
  adb -P "$port" kill-server >/dev/null 2>&1
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # check WHAT COMMAND... : fails the test when the command fails
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
wait_for() {  # wait_for FILE PATTERN: up to 10 s
  for _ in $(seq 100); do grep -q -- "$2" "$1" && return 0; sleep 0.1; done
  return 1
}

"$sim_bin" --plan unanswered > "$work/sim.log" 2>&1 &
sim_pid=$!
wait_for "$work/sim.log" '^listening ' || { echo "FAIL: adb-sim did not start"; exit 1; }
serial=127.0.0.1:$(sed -n 's/^listening 127.0.0.1://p' "$work/sim.log")
timeout 30 adb -P "$port" start-server >/dev/null 2>&1
connects() { timeout 20 adb -P "$port" connect "$serial" | grep -q 'connected to'; }
check "adb connect" connects
listed() {
  for _ in $(seq 50); do
    adb -P "$port" devices | grep -q "^$serial[[:space:]]device\$" && return 0
    sleep 0.1
  done
  return 1
}
check "the phone is listed as a device" listed

shell() { timeout 20 adb -P "$port" -s "$serial" shell "$@"; }
registry_has() { shell dumpsys telephony.registry | grep -q -- "$1"; }
dial_starts() {
  shell "am start -a android.intent.action.CALL -d 'tel:*100%23'" | grep -q '^Starting: Intent'
}
key_answers_nothing() { [ -z "$(shell input keyevent KEYCODE_ENDCALL)" ]; }
check "idle phone: mCallState=0" registry_has 'mCallState=0'
check "the dial starts the call activity" dial_starts
check "the phone dialled the number as sent" grep -q '^dial \*100#$' "$work/sim.log"
check "in call: off-hook" registry_has 'mCallState=2'
check "in call: alerting" registry_has 'Foreground call state: 4'
check "the end-call key answers nothing" key_answers_nothing
check "the key ended the call" grep -q '^call 1 ended by key never active$' "$work/sim.log"
check "idle again" registry_has 'mCallState=0'

if [ -n "$probe_bin" ]; then
  # The link's own client over the same server: device list, dial, polls
  # and the hang-up of an unanswered call.
  probe() { timeout 60 "$probe_bin" "$port" "$serial" 10086 2 >"$work/probe.log" 2>&1; }
  check "the adb link places and hangs up a call" probe
  sed 's/^/  probe: /' "$work/probe.log"
fi

echo "--- adb-sim's log:"
cat "$work/sim.log"
[ $failures -eq 0 ]
