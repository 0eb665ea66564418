#!/usr/bin/env bash
# The Windows program under wine, driven like a user would through the
# scenario tables that the Linux program's display test runs too
# (tests/e2e/scenario.sh). It runs in the wine session of the test run and on
# its display; win-probe.exe looks at the windows from outside.
#
# Usage: tests/win32/scenario_test.sh SESSION_DIR WIN_BIN_DIR LINUX_BIN_DIR TABLE [--english]
# --english runs the program with wine's English settings (code page 1252).
set -euo pipefail
session=$1
win_bin=$2
bin_dir=$3
table=$4
locale_option=${5:-}
screenshot=${SCENARIO_SCREENSHOT:-}
here=$(cd "$(dirname "$0")" && pwd)
wine_run=("$here/../../tools/wine-run" --session "$session")
work=$(mktemp -d)
DISPLAY=$(cat "$session/display")
export DISPLAY
# shellcheck source-path=SCRIPTDIR source=../e2e/scenario.sh
source "$here/../e2e/scenario.sh"
# A wine program shrugs off SIGTERM.
kill_signal=KILL
trap 'stop_scenario_processes; exec 7>&- 8<&-; rm -rf "$work"' EXIT
[ -x "$bin_dir/phone-sim" ] || fail "no $bin_dir/phone-sim: build the Linux program first"

# One win-probe.exe answers the whole walk's questions through two pipes.
mkfifo "$work/probe.in" "$work/probe.out"
"${wine_run[@]}" "$win_bin/win-probe.exe" serve <"$work/probe.in" >"$work/probe.out" 2>/dev/null &
exec 7>"$work/probe.in" 8<"$work/probe.out"
probe() {
  printf '%s\n' "$*" >&7
  local line
  while IFS= read -r line <&8; do
    case "$line" in
      "end "*) return "${line#end }" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done
  echo "win-probe stopped answering" >&2
  return 1
}

# Wine names its X windows' class after the program file; titles are read
# from _NET_WM_NAME, since a search by a Chinese name finds nothing.
window_titled() {
  local w
  for w in $(xdotool search --onlyvisible --class batch-dialer.exe 2>/dev/null); do
    if [ "$(xprop -id "$w" _NET_WM_NAME 2>/dev/null)" = "_NET_WM_NAME(UTF8_STRING) = \"$1\"" ]; then
      echo "$w"
      return 0
    fi
  done
}

drv_start() {
  # A data folder of its own: no journal of an earlier walk is offered.
  mkdir -p "$work/data"
  # shellcheck disable=SC2086  # no option or one
  BATCH_DIALER_ADB_PORT=off BATCH_DIALER_DATA_DIR=$(drv_dialog_path "$work/data") "${wine_run[@]}" $locale_option "$win_bin/batch-dialer.exe" 2>"$work/dialer.err" &
  program_pid=$!
}
drv_main_window() { window_titled "批量打电话工具(使用前确保手机和电脑在同一WIFI下)"; }
drv_window_size() {
  local line
  line=$(probe window)
  echo "$line" | cut -f3,4 --output-delimiter=' '
}
# Without a window manager wine's X window of a top-level window is its
# client area, as the toolkit's is on Linux.
drv_click() { xdotool mousemove --window "$main" "$1" "$2" click "${3:-1}"; }
# A box's window goes before the box lets go of the main window, and wine
# without a window manager gives the window no activation back after a box:
# no control has the focus and keys go nowhere until the user clicks it. A
# click on its bare face (left of 按钮3) does that.
main_enabled() { [ "$(probe enabled)" = 1 ]; }
has_focus() { [ "$(probe focus)" != 0 ]; }
drv_activate_main() {
  wait_for 10 main_enabled || fail "the main window stays disabled"
  has_focus || drv_click 10 100
  wait_for 5 has_focus || fail "no control of the main window has the focus"
}
# The design names of the controls the walks type into, as window_ids.h
# numbers them.
drv_focus_on() {
  case "$1" in
    编辑框_号码) [ "$(probe focus)" = 1003 ] ;;
    *) return 2 ;;
  esac
}
drv_box_window() { window_titled "$1"; }
drv_box_text() { probe boxes | awk -F'\t' -v t="$1" '$1 == t { print $2; exit }'; }
# Any other visible window of the program: its title follows the language.
drv_dialog_window() {
  local w
  for w in $(xdotool search --onlyvisible --class batch-dialer.exe 2>/dev/null); do
    [ "$w" != "$main" ] && { echo "$w"; return 0; }
  done
}
# The dialog takes Windows paths; wine's drive Z: is the Unix root.
drv_dialog_path() { echo "Z:${1//\//\\}"; }
drv_file_name() { probe file-name; }
drv_rows() { probe rows; }
drv_cell() { probe cell "$1" "$2"; }
drv_row_point() { probe row-point "$1" | tr '\t' ' '; }
drv_row_selected() { [ "$(probe selected)" = "$1" ]; }
# Below the last of a few rows: near the bottom of the list.
drv_below_rows_point() {
  local x y
  read -r x y < <(probe point 1008)
  echo "$x $((y + 90))"
}
drv_controls() { probe controls | cut -f3-6,8; }

run_scenario "${!table}"
echo "scenario $table passed under wine${locale_option:+ ($locale_option)}"
