# shellcheck shell=bash disable=SC2034,SC2154  # the runner sets and reads these
# The steps of the walks that scenario.sh runs from its tables: one function
# step_NAME per step, using the driver (drv_*) and the helpers of scenario.sh.
# Sourced by scenario.sh, not run.


step_start() {
  drv_start
  wait_for 30 has_main_window || fail "the main window did not show"
  main=$(drv_main_window)
}

step_window_size() {
  local size
  size=$(drv_window_size)
  [ "$size" = "$1 $2" ] || fail "window is ${size/ /x}, not ${1}x$2"
}

step_controls_in_place() {
  local seen
  seen=$(drv_controls) || { not_seen "controls"; return 0; }
  local i=0 name left top width height caption
  local -a got
  mapfile -t got <<<"$seen"
  while IFS=$'\t' read -r name left top width height caption; do
    local want="$left	$top	$width	$height"
    local line=${got[$i]:-}
    [[ "$line" == "$want	"* ]] || fail "$name is at '${line%	*}', not '$want'"
    [ "$caption" = "*" ] || [ "${line#"$want	"}" = "$caption" ] ||
      fail "$name reads '${line#"$want	"}', not '$caption'"
    i=$((i + 1))
  done <<<"$design_controls"
  [ ${#got[@]} = $i ] || fail "${#got[@]} controls, not $i"
}

# A phone-sim phone connects, to play $1 calls (each talking $2 ms, 300 when
# not given) and then leave: "手机端已连接".
step_phone_connects() {
  "$bin_dir/phone-sim" --port 12345 --ring-ms 200 --talk-ms "${2:-300}" --calls "$1" \
    >"$work/phone.log" 2>&1 &
  phone_pid=$!
  wait_for 10 phone_said "connected to" || fail "phone-sim did not connect"
  step_link_box 手机端已连接
}

# A box "信息：" whose text matches the pattern $1 is answered with Return.
answer_info_box() {
  wait_for 20 has_box "信息：" || fail "no box '信息：'"
  local text status deadline=$((SECONDS + 5))
  # A box on its way up under wine can be seen by its title a moment before
  # its text.
  while :; do
    status=0
    text=$(drv_box_text "信息：") || status=$?
    if [ $status != 0 ] || [ -n "$text" ] || [ $SECONDS -ge $deadline ]; then break; fi
    sleep 0.1
  done
  if [ $status = 2 ]; then
    not_seen "the box's text"
  else
    # shellcheck disable=SC2053  # $1 is a pattern
    [[ "$text" == $1 ]] || fail "the box says '$text', not '$1'"
    echo "  the box says: ${text//$'\r\n'/ / }"
  fi
  key_in "$(drv_box_window "信息：")" Return
  wait_for 10 no_box "信息：" || fail "box '信息：' stayed"
  drv_activate_main
}

# The box that tells of the phone's link says $1 and is dismissed.
step_link_box() { answer_info_box "$1"; }

# A number typed into 编辑框_号码 and 按钮1: the phone gets that one dial and
# plays its call.
focus_on() {
  local status=0
  drv_focus_on "$1" || status=$?
  [ $status = 0 ] || [ $status = 2 ]
}
step_test_dial() {
  drv_click "${number_edit[@]}"
  local status=0
  drv_focus_on 编辑框_号码 || status=$?
  [ $status != 2 ] || not_seen "which control has the focus"
  # A click that comes while the window is being activated can be lost.
  if ! wait_for 3 focus_on 编辑框_号码; then
    echo "  (the click on 编辑框_号码 went unseen: clicking again)"
    drv_click "${number_edit[@]}"
    wait_for 5 focus_on 编辑框_号码 || fail "编辑框_号码 does not take the focus"
  fi
  xdotool type --delay 5 "$1"
  drv_click "${test_button[@]}"
  wait_for 10 phone_said "^dial $1\$" || fail "the test dial did not reach the phone"
  wait_for 10 phone_said "call 1 ended" || fail "the test call did not end"
}

# 按钮3 opens the file dialog; the path is typed into it. The list then has
# $2 rows.
step_import_through_dialog() {
  drv_click "${import_button[@]}"
  # A click can go unseen under load (wine): the button shows the pointer over
  # it and nothing opens. Once more; a window that a dialog on its way has
  # disabled takes no click, so a slow dialog is not opened twice.
  if ! wait_for 10 has_dialog; then
    echo "  (no file dialog after the click on 按钮3: clicking again)"
    drv_click "${import_button[@]}"
    wait_for 20 has_dialog || fail "no file dialog after clicking the import button"
  fi
  type_file_name "$(drv_dialog_path "$work/$1")"
  xdotool key Return
  # A slow program (a sanitizer build) may still be completing the typed
  # name when Return comes: the completion takes that Return. Once more,
  # then the name typed afresh. A box after the import (repeats found) is a
  # window of the program too, and the sign that the dialog has gone.
  if ! wait_for 10 dialog_gone; then
    echo "  (the file dialog is still open: Return again)"
    local dialog
    dialog=$(drv_dialog_window) || true
    [ -n "$dialog" ] && { xdotool windowfocus --sync "$dialog" || true; }
    xdotool key Return
    if ! wait_for 5 no_dialog; then
      echo "  (still open: typing the name again)"
      xdotool key ctrl+a
      xdotool type --delay 5 "$(drv_dialog_path "$work/$1")"
      sleep 0.5
      xdotool key Return
      wait_for 20 dialog_gone || fail "the file dialog did not close"
    fi
  fi
  step_rows "$2"
}
dialog_gone() { no_dialog || has_box "信息："; }

# Types $1 into the open file dialog's name field. A loaded machine can lose
# keys on their way (wine): where the driver reads the field back, a name
# that does not come to read as typed is typed afresh, at most twice more.
type_file_name() {
  xdotool windowfocus --sync "$(drv_dialog_window)"
  sleep 0.3
  xdotool type --delay 2 "$1"
  local try status=0
  drv_file_name >/dev/null || status=$?
  [ $status = 2 ] && return 0
  for try in 1 2 3; do
    wait_for 3 file_name_is "$1" && return 0
    [ $try = 3 ] && break
    echo "  (the file name reads '$(drv_file_name)', not '$1': typing it again)"
    xdotool key ctrl+a BackSpace
    xdotool type --delay 5 "$1"
  done
  fail "the file dialog's name field reads '$(drv_file_name)', not '$1'"
}
file_name_is() { [ "$(drv_file_name)" = "$1" ]; }

step_rows() {
  local status=0
  drv_rows >/dev/null || status=$?
  if [ $status = 2 ]; then not_seen "the row count"; return 0; fi
  wait_for 10 rows_are "$1" || fail "the list has $(drv_rows) rows, not $1"
}

# Files dropped on the list, as a file manager drops them (XDND); the list
# then has $1 rows.
step_drop() {
  local rows=$1
  shift
  if [ ! -x "$work/xdnd-drop" ]; then
    cc -O1 -D_POSIX_C_SOURCE=200809L "$scenario_dir/../../tools/xdnd-drop/xdnd_drop.c" -lX11 \
      -o "$work/xdnd-drop" || fail "cannot build xdnd-drop"
  fi
  local -a paths=()
  local name
  for name in "$@"; do paths+=("$work/$name"); done
  "$work/xdnd-drop" "$main" 150 250 "${paths[@]}" >"$work/drop.log" ||
    fail "the drop was not taken: $(cat "$work/drop.log")"
  step_rows "$rows"
}

# 按钮4 starts the batch; the phone plays calls until its $1th has ended.
step_start_batch() {
  drv_click "${start_button[@]}"
  wait_for 40 phone_said "call $1 ended" || fail "the batch did not reach call $1"
}

# 按钮4 starts the batch; it goes on until the phone is in the call to $1.
step_start_batch_until_call() {
  drv_click "${start_button[@]}"
  wait_for 40 phone_said "^dial $1\$" || fail "the batch did not dial $1"
  sleep 0.5  # ringing over: the phone reports in call
}

# The program killed at once (no exit step), its phone gone with it. What that
# phone was sent stays in the walk's record of dials.
step_kill_program() {
  kill -KILL "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
  wait_for 20 no_main_window || fail "the main window stayed after the program was killed"
  main=""
  kill "$phone_pid" 2>/dev/null || true
  wait "$phone_pid" 2>/dev/null || true
  phone_pid=""
  cat "$work/phone.log" >>"$work/earlier-phones.log"
  : >"$work/phone.log"
}
no_main_window() { ! has_main_window; }

# At start the earlier session's unfinished list is offered; OK restores it.
step_restore_box() { answer_info_box '上次的号码列表没有拨完*'; }

# The list shows row $1 selected.
step_row_shown_selected() {
  local status=0
  drv_row_selected "$1" || status=$?
  if [ $status = 2 ]; then not_seen "the selection"; return 0; fi
  wait_for 5 row_selected "$1" || fail "row $1 is not shown selected"
}

# The dial commands the phones received, in order, are exactly these.
step_dials() {
  # A few ticks after the last call: nothing else may be dialled.
  sleep "$(awk -v ms="$BATCH_DIALER_TICK_MS" 'BEGIN { print 4 * ms / 1000 }')"
  local dials expected
  dials=$(cat "$work/earlier-phones.log" "$work/phone.log" 2>/dev/null | grep '^dial' || true)
  expected=$(printf 'dial %s\n' "$@")
  [ "$dials" = "$expected" ] || fail "dial commands were: $dials"
}

# The cells of column $1, from row 0 on, read these texts.
step_cells() {
  local column=$1
  shift
  local row=0 text status=0
  for want in "$@"; do
    text=$(drv_cell "$row" "$column") || status=$?
    if [ $status = 2 ]; then not_seen "cells"; return 0; fi
    [ "$text" = "$want" ] || fail "row $row column $column reads '$text', not '$want'"
    row=$((row + 1))
  done
}

step_screenshot() {
  [ -n "$screenshot" ] || return 0
  import -window "$main" "$screenshot"
  echo "screenshot: $screenshot"
}

# A right press at a screen point opens the popup menu there; its item $3 (1
# 标记, 2 复制) is chosen with the keys. The button goes up while the menu is
# open, as it does for a user.
choose_from_menu_at() {
  # A press that comes while the menu before lets go of the pointer may go
  # unseen: press again.
  # A loaded machine's wine may be slow to show it, or lose the press.
  local attempt
  for attempt in 1 2 3 4; do
    xdotool mousemove "$1" "$2" click 3
    wait_for 5 has_dialog && break
    [ $attempt -lt 4 ] || fail "no popup menu after a right press at $1,$2"
  done
  local keys=()
  for _ in $(seq "$3"); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
  # Keys a loaded wine lost leave the menu open: they go once more.
  if ! wait_for 10 no_dialog; then
    xdotool key "${keys[@]}" Return
    wait_for 20 no_dialog || fail "the popup menu stayed open"
  fi
}

clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
row_selected() { drv_row_selected "$1"; }
row_plain() { ! drv_row_selected "$1"; }

# 标记 on row $1.
step_mark_row() {
  local point status=0
  point=$(drv_row_point "$1") || status=$?
  if [ $status = 2 ]; then not_seen "rows on screen"; return 0; fi
  choose_from_menu_at "${point% *}" "${point#* }" 1
}

# 复制 on row $1 puts $2 on the clipboard; the press selected that row.
step_copy_row() {
  local point status=0
  point=$(drv_row_point "$1") || status=$?
  if [ $status = 2 ]; then not_seen "rows on screen"; return 0; fi
  choose_from_menu_at "${point% *}" "${point#* }" 2
  wait_for 10 clipboard_is "$2" || fail "复制 on row $1 copied '$(clipboard)', not '$2'"
  wait_for 5 row_selected "$1" || fail "row $1 is not shown selected after a right press on it"
}

# A right press below the last row selects nothing: 复制 copies an empty
# text, not the row $1 pressed before, and that row no longer shows selected.
step_copy_below_rows() {
  local point status=0
  point=$(drv_below_rows_point) || status=$?
  if [ $status = 2 ]; then not_seen "the list on screen"; return 0; fi
  choose_from_menu_at "${point% *}" "${point#* }" 2
  wait_for 10 clipboard_is "" || fail "复制 below the last row copied '$(clipboard)'"
  wait_for 5 row_plain "$1" || fail "a right press below the last row left row $1 selected"
}

step_cells_of_row() {
  local status=0
  drv_cell "$1" "$2" >/dev/null || status=$?
  if [ $status = 2 ]; then not_seen "cells"; return 0; fi
  # The phone's last report may still be on its way to the list.
  wait_for 10 cell_reads "$1" "$2" "$3" || fail "row $1 column $2 reads '$(drv_cell "$1" "$2")', not '$3'"
}
cell_reads() { [ "$(drv_cell "$1" "$2")" = "$3" ]; }

# 导出结果 (the popup's fourth item, on row 0) to a file of $work typed into
# the real save dialog.
choose_export() {
  local point status=0
  point=$(drv_row_point 0) || status=$?
  [ $status = 0 ] || fail "rows on screen are not seen: 导出结果 needs them"
  choose_from_menu_at "${point% *}" "${point#* }" 4
  wait_for 20 has_dialog || fail "no save dialog after 导出结果"
  type_file_name "$(drv_dialog_path "$work/$1")"
  xdotool key Return
  # A box is a window of the program too: one that says the export failed
  # may come before the dialog is seen gone.
  wait_for 20 no_dialog || has_box "信息：" || fail "the save dialog did not close"
}
exported() { [ -s "$work/$1" ]; }
no_part_files() { ! find "$work" -name '*.part' | grep -q .; }

# The list, numbers 13800000001.. and the first two calls' times, written to
# $1 and read back by an independent reader.
step_export_to() {
  choose_export "$1"
  wait_for 30 exported "$1" || fail "导出结果 wrote no $1"
  /usr/bin/python3 "$scenario_dir/check_export.py" "$work/$1" 13800000001 13800000002 \
    13800000003 || fail "$1 does not read back right"
  no_part_files || fail "a temporary file was left beside $1"
}

# 导出结果 into a folder that refuses new files: one box, no file, nothing
# left behind.
step_export_refused() {
  mkdir -p "$work/locked"
  if ! chattr +i "$work/locked" 2>/dev/null; then
    echo "  SKIPPED: $current_step: the whole step, because this file system cannot make a folder refuse files (chattr +i)"
    skipped_checks+=("$current_step: a folder that refuses files")
    return 0
  fi
  choose_export locked/results.csv
  local box_seen=0
  wait_for 30 has_box "信息：" && box_seen=1
  chattr -i "$work/locked"
  [ $box_seen = 1 ] || fail "no box after an export that could not be written"
  local text status=0
  text=$(drv_box_text "信息：") || status=$?
  [ $status = 2 ] || [[ "$text" == 导出失败：* ]] || fail "the box says '$text'"
  key_in "$(drv_box_window "信息：")" Return
  wait_for 10 no_box "信息：" || fail "box '信息：' stayed"
  drv_activate_main
  [ -z "$(ls -A "$work/locked")" ] || fail "the refused export left $(ls -A "$work/locked")"
}

# Esc closes the window; the program ends with exit code $1.
step_esc_ends() {
  drv_activate_main
  key_in "$main" Escape
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" = "$1" ] || fail "exit code $status after Esc"
}
