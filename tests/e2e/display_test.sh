#!/usr/bin/env bash
# The real program on a real (virtual) display, driven like a user would:
# a phone-sim phone connects, a number file is imported through the real file
# dialog, a batch of three numbers runs to its end, the boxes are dismissed,
# the list's popup menu copies a row's number and then, pressed below the last
# row, an empty text, and Esc closes the window with exit code 0.
#
# Usage: tools/with-xvfb tests/e2e/display_test.sh BIN_DIR [SCREENSHOT.png]
# With a screenshot path, the window is captured once the batch has ended.
set -euo pipefail
bin_dir=$1
screenshot=${2:-}
work=$(mktemp -d)
dialer_pid=""
phone_pid=""
cleanup() {
  if [ -n "$phone_pid" ]; then kill "$phone_pid" 2>/dev/null || true; fi
  if [ -n "$dialer_pid" ]; then kill "$dialer_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/phone.log" ] && { echo "--- phone-sim said:" >&2; cat "$work/phone.log" >&2; }
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

visible_window() { xdotool search --onlyvisible --name "$1" | head -1; }
# A visible window of the program other than the main window.
other_window() {
  local w
  for w in $(xdotool search --onlyvisible --class batch-dialer); do
    [ "$w" != "$main" ] && { echo "$w"; return 0; }
  done
  return 1
}
has_other_window() { [ -n "$(other_window)" ]; }
no_other_window() { ! has_other_window; }
has_window() { [ -n "$(visible_window "$1")" ]; }
# Presses a key in the given window.
key_in() {
  xdotool windowfocus --sync "$1"
  xdotool key "$2"
}
# Clicks a point given in the main window's client coordinates.
click_at() { xdotool mousemove --window "$main" "$1" "$2" click 1; }
# Dismisses the box with the given title with its default button.
dismiss_box() {
  wait_for 20 has_window "$1" || fail "no box '$1'"
  key_in "$(visible_window "$1")" Return
  wait_for 10 bash -c "! xdotool search --onlyvisible --name '$1' | grep -q ." || fail "box '$1' stayed"
}

printf '13800000001\r\n13800000002\r\n13800000003\r\n' >"$work/numbers.txt"

"$bin_dir/batch-dialer" 2>"$work/dialer.err" &
dialer_pid=$!
wait_for 20 has_window "批量打电话工具" || fail "the main window did not show"
main=$(visible_window "批量打电话工具")
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH" = 392 ] && [ "$HEIGHT" = 442 ] || fail "window is ${WIDTH}x${HEIGHT}, not 392x442"

# The phone connects: "手机端已连接".
"$bin_dir/phone-sim" --port 12345 --ring-ms 200 --talk-ms 300 --calls 3 >"$work/phone.log" 2>&1 &
phone_pid=$!
wait_for 10 grep -q "connected to" "$work/phone.log" || fail "phone-sim did not connect"
dismiss_box "信息："

# 按钮3 (32,89 280x24): the file dialog; type the path into it.
click_at 172 101
wait_for 20 has_other_window || fail "no file dialog after clicking the import button"
dialog=$(other_window)
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool type --delay 2 "$work/numbers.txt"
xdotool key Return
wait_for 10 no_other_window || fail "the file dialog did not close"

# 按钮4 (320,128 24x224): start the batch; three calls are played.
click_at 332 240
wait_for 40 grep -q "call 3 ended" "$work/phone.log" || fail "the batch did not reach the third call"
# phone-sim hangs up after its third call: "手机端已断开".
dismiss_box "信息："
sleep 1.5  # a tick or more after the last call: nothing else may be dialled

dials=$(grep '^dial' "$work/phone.log" || true)
expected=$'dial 13800000001\ndial 13800000002\ndial 13800000003'
[ "$dials" = "$expected" ] || fail "dial commands were: $dials"

if [ -n "$screenshot" ]; then
  import -window "$main" "$screenshot"
  echo "screenshot: $screenshot"
fi

# The list's popup menu. The list sits at 16,130 (280x224): the header, then
# rows of about 20 pixels, so y 185 is on the second row and y 330 below the
# last one. A right press opens the menu at the pointer; 复制 is its second
# item, chosen with the keys. The button goes up while the menu is open, as
# it does for a user.
copy_through_menu() {
  xdotool mousemove --window "$main" "$1" "$2" click 3
  wait_for 10 has_other_window || fail "no popup menu after a right press at $1,$2"
  xdotool key Down Down Return
  wait_for 10 no_other_window || fail "the popup menu stayed open"
}
clipboard() { xclip -o -selection clipboard; }
clipboard_is() {
  local text
  text=$(clipboard) && [ "$text" = "$1" ]
}
# Whether a point of the main window's client area is white, the list's
# background; a row shows selected (while the list has the focus, which the
# press gave it) in another colour.
white_at() {
  [ "$(import -window "$main" png:- |
    convert png:- -format "%[fx:p{$1,$2}.r==1 && p{$1,$2}.g==1 && p{$1,$2}.b==1]" info:)" = 1 ]
}
second_row_plain() { white_at 250 185; }
second_row_highlighted() { ! second_row_plain; }

copy_through_menu 100 185
wait_for 10 clipboard_is 13800000002 || fail "复制 on the second row put '$(clipboard)' on the clipboard"
wait_for 5 second_row_highlighted || fail "the second row is not shown selected after a right press on it"
copy_through_menu 100 330
# An empty text, not the row pressed before, and no row left selected.
wait_for 10 clipboard_is "" || fail "复制 below the last row put '$(clipboard)' on the clipboard"
wait_for 5 second_row_plain || fail "a right press below the last row left the second row selected"

# Esc closes the window; the program ends with 0.
key_in "$main" Escape
status=0
wait "$dialer_pid" || status=$?
dialer_pid=""
[ "$status" = 0 ] || fail "exit code $status after Esc"
echo "display test passed"
