#!/usr/bin/env bash
# The real program on a real (virtual) display, driven like a user would,
# through the scenario tables of scenario.sh: a phone-sim phone connects, a
# test dial, a number file imported through the real file dialog, a batch of
# three numbers run to its end, the boxes dismissed, the list's popup menu
# copies a row's number and then, pressed below the last row, an empty text,
# a file dropped, and Esc closes the window with exit code 0.
#
# Usage: tools/with-xvfb tests/e2e/display_test.sh BIN_DIR [SCREENSHOT.png] [TABLE]
# With a screenshot path, the window is captured once the batch has ended.
# TABLE is batch_of_three (the default), gbk_texts or export_results.
set -euo pipefail
bin_dir=$1
screenshot=${2:-}
table=${3:-batch_of_three}
work=$(mktemp -d)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=scenario.sh
source "$here/scenario.sh"
trap 'stop_scenario_processes; rm -rf "$work"' EXIT

readonly title="批量打电话工具"
visible_window() { xdotool search --onlyvisible --name "$1" | head -1; }

drv_start() {
  # A data folder of its own: no journal of an earlier run is offered.
  XDG_DATA_HOME="$work/data" "$bin_dir/batch-dialer" 2>"$work/dialer.err" &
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
drv_focus_on() { return 2; }
drv_box_window() { visible_window "$1"; }
drv_box_text() { return 2; }
# Any visible window of the program other than the main window.
drv_dialog_window() {
  local w
  for w in $(xdotool search --onlyvisible --class batch-dialer); do
    [ "$w" != "$main" ] && { echo "$w"; return 0; }
  done
}
drv_dialog_path() { echo "$1"; }
# The widgets draw themselves inside one X window: the list's cells cannot be
# read from outside (the offscreen tests look at them). The list sits at
# 16,130 (280x224): the header, then rows as high as the font and 4 pixels
# (18 with the fonts the tests install), the first centred at y 158; y 330 is
# below the last of a few.
drv_rows() { return 2; }
drv_cell() { return 2; }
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
drv_controls() { return 2; }

run_scenario "${!table}"
echo "display test passed"
