#!/usr/bin/env bash
# The real program on a real (virtual) display, driven like a user would,
# through the scenario tables of scenario.sh: a phone-sim phone connects, a
# test dial, a number file imported through the real file dialog, a batch of
# three numbers run to its end, the boxes dismissed, the list's popup menu
# copies a row's number and then, pressed below the last row, an empty text,
# a file dropped, and Esc closes the window with exit code 0. The list's rows
# and cells, the boxes' texts, the focus and the controls are read as a screen
# reader reads them (atspi_probe.py).
#
# Usage: tools/with-xvfb tests/e2e/display_test.sh BIN_DIR [SCREENSHOT.png] [TABLE]
# With a screenshot path, the window is captured once the batch has ended.
# TABLE is batch_of_three (the default), gbk_texts, restore_after_kill or
# export_results.
set -euo pipefail
bin_dir=$1
screenshot=${2:-}
table=${3:-batch_of_three}
work=$(mktemp -d)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=scenario.sh
source "$here/scenario.sh"

# What the program shows is read as a screen reader reads it, on the
# accessibility bus (AT-SPI). The walk brings its own session bus and
# accessibility bus, and ends them: the machine's own, if any, are not touched.
session_bus_pid=""
bus_launcher_pid=""
probe_pid=""
stop_buses() {
  if [ -n "$probe_pid" ]; then
    exec 7>&- 8<&-
    wait "$probe_pid" 2>/dev/null || true
  fi
  # The launcher takes its bus down with it, and the registry goes with the bus.
  if [ -n "$bus_launcher_pid" ]; then
    kill "$bus_launcher_pid" 2>/dev/null || true
    wait "$bus_launcher_pid" 2>/dev/null || true
  fi
  if [ -n "$session_bus_pid" ]; then kill "$session_bus_pid" 2>/dev/null || true; fi
}
trap 'stop_scenario_processes; stop_buses; rm -rf "$work"' EXIT

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
# The walks drive the TCP link: no adb server started and left behind.
export BATCH_DIALER_ADB_PORT=off
{
  read -r DBUS_SESSION_BUS_ADDRESS
  read -r session_bus_pid
} < <(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>>"$work/buses.log")
export DBUS_SESSION_BUS_ADDRESS
/usr/libexec/at-spi-bus-launcher --launch-immediately >>"$work/buses.log" 2>&1 &
bus_launcher_pid=$!
# The program looks for the accessibility bus as it starts.
accessibility_bus_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'
}
wait_for 10 accessibility_bus_up || fail "the accessibility bus did not start: $(cat "$work/buses.log")"

# One probe answers the whole walk's questions through two pipes.
mkfifo "$work/probe.in" "$work/probe.out"
/usr/bin/python3 "$here/atspi_probe.py" serve <"$work/probe.in" >"$work/probe.out" 2>"$work/probe.log" &
probe_pid=$!
exec 7>"$work/probe.in" 8<"$work/probe.out"
readonly title="批量打电话工具"
# Asks the probe about the running program. A status of 1 (not there yet: the
# program makes itself known on the bus a little after it shows a window) is
# asked again for up to a few seconds; 3 is a probe that failed.
probe() {
  local deadline=$((SECONDS + 5)) status
  while :; do
    status=0
    probe_once "$@" || status=$?
    [ $status = 1 ] && [ $SECONDS -lt $deadline ] || return $status
    sleep 0.05
  done
}
probe_once() {
  printf '%s %s\t%s\n' "$program_pid" "$title" "$*" >&7
  local line
  while IFS= read -r line <&8; do
    case "$line" in
      "end 3") tail -5 "$work/probe.log" >&2; return 3 ;;
      "end "*) return "${line#end }" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done
  echo "atspi_probe stopped answering: $(tail -5 "$work/probe.log")" >&2
  return 3
}

visible_window() { xdotool search --onlyvisible --name "$1" | head -1; }

drv_start() {
  # A data folder of its own: no journal of an earlier run is offered.
  XDG_DATA_HOME="$work/data" QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$bin_dir/batch-dialer" 2>"$work/dialer.err" &
  program_pid=$!
}
drv_main_window() { visible_window "$title"; }
# The toolkit's window is the client area: its size is the design's.
drv_window_size() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  echo "$WIDTH $HEIGHT"
}
drv_click() { xdotool mousemove --window "$main" "$1" "$2" click "${3:-1}"; }
# Without a window manager nothing gives the window its activation back after
# a box: a click on its bare face (left of 按钮3) does, as a user's would.
drv_activate_main() { drv_click 10 100; }
# The bus names a control by what a screen reader says, not by its design
# name: the probe gives the focused control's place among the window's
# controls, which come in creation order (controls_in_place checks it), and
# design_controls gives NAME's place.
drv_focus_on() {
  local index
  index=$(awk -F'\t' -v name="$1" '$1 == name { print NR - 1; exit }' <<<"$design_controls")
  [ -n "$index" ] || fail "no control $1 in the design"
  [ "$(probe_once focus)" = "$index" ]
}
drv_box_window() { visible_window "$1"; }
drv_box_text() { probe box "$1"; }
# Any visible window of the program other than the main window.
drv_dialog_window() {
  local w
  for w in $(xdotool search --onlyvisible --class batch-dialer); do
    [ "$w" != "$main" ] && { echo "$w"; return 0; }
  done
}
drv_dialog_path() { echo "$1"; }
# The toolkit's file dialog is not read here (status 2).
drv_file_name() { return 2; }
drv_rows() { probe_once rows; }
drv_cell() { probe cell "$1" "$2"; }
# The list sits at 16,130 (280x224): the header, then rows as high as the font
# and 4 pixels (18 with the fonts the tests install), the first centred at
# y 158; y 330 is below the last of a few.
row_y() { echo $((158 + 18 * $1)); }
screen_point() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  echo "$((X + $1)) $((Y + $2))"
}
drv_row_point() { screen_point 100 "$(row_y "$1")"; }
drv_below_rows_point() { screen_point 100 330; }
# A row shows selected (while the list has the focus, which the press gave
# it) in another colour than the list's white.
white_at() {
  [ "$(import -window "$main" png:- |
    convert png:- -format "%[fx:p{$1,$2}.r==1 && p{$1,$2}.g==1 && p{$1,$2}.b==1]" info:)" = 1 ]
}
drv_row_selected() { ! white_at 250 "$(row_y "$1")"; }
drv_controls() { probe controls; }

run_scenario "${!table}"
echo "display test passed"
