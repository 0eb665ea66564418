# shellcheck shell=bash disable=SC2034,SC2154  # the runner sets and reads these
# The user's walks through the program on a real (virtual) display, as tables
# of steps that both programs run: the Qt program on Linux
# (tests/e2e/display_test.sh) and the Windows program under wine
# (tests/win32/scenario_test.sh). A runner defines its driver, sources this
# file and calls run_scenario with a table. Sourced, not run.
#
# The driver, in the runner:
#   drv_start                   start the program in the background, its pid in
#                               program_pid
#   drv_main_window             the main window's X window, empty until shown
#   drv_window_size             the window's outer width and height
#   drv_click X Y [BUTTON]      a click at a point of the main window's client area
#   drv_activate_main           wait until the main window takes input again
#                               after a box, and has the keyboard
#   drv_focus_on NAME           whether the control of that design name has the
#                               keyboard focus
#   drv_box_window TITLE        the X window of a visible box with that title
#   drv_box_text TITLE          the text of that box (\r\n as written)
#   drv_dialog_window           the X window of the open file dialog or popup
#                               menu: any other visible window of the program
#   drv_dialog_path PATH        PATH as the user types it into that dialog
#   drv_rows                    the list's row count
#   drv_cell ROW COLUMN         the list's text in a cell
#   drv_row_point ROW           a screen point on a row
#   drv_row_selected ROW        whether the row shows selected
#   drv_below_rows_point        a screen point in the list below its last row
#   drv_controls                the controls in creation order: left, top, width,
#                               height, caption (\r\n as written), tab separated
# A driver function that cannot look at what it is asked for returns 2: the
# step then says so and checks the rest. Every other failure ends the run.
#
# The runner provides bin_dir (phone-sim), work (a scratch folder) and
# screenshot (empty, or where the window is captured after the batch). With
# SCENARIO_SHOT=FILE.png in the environment, a failing step leaves the whole
# screen there.

scenario_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The program's batch ticks this often in a walk (its own period is a second):
# the drivers pass it on as BATCH_DIALER_TICK_MS.
export BATCH_DIALER_TICK_MS=200
phone_pid=""
program_pid=""
main=""

fail() {
  if [ -n "${SCENARIO_SHOT:-}" ]; then import -window root "$SCENARIO_SHOT" || true; fi
  echo "FAIL: $*" >&2
  [ -f "$work/phone.log" ] && { echo "--- phone-sim said:" >&2; cat "$work/phone.log" >&2; }
  exit 1
}

# A check the driver cannot make on this platform is said to be skipped, with
# why, and counted; the walk's last line names every one of them.
skipped_checks=()
current_step=""
not_seen() {
  echo "  SKIPPED: $current_step: $*, because this platform's driver cannot read it"
  skipped_checks+=("$current_step: $*")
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

key_in() {
  xdotool windowfocus --sync "$1"
  xdotool key "$2"
}
has_box() { [ -n "$(drv_box_window "$1")" ]; }
no_box() { ! has_box "$1"; }
has_dialog() { [ -n "$(drv_dialog_window)" ]; }
no_dialog() { ! has_dialog; }
has_main_window() { [ -n "$(drv_main_window)" ]; }
phone_said() { grep -q "$1" "$work/phone.log"; }
rows_are() { [ "$(drv_rows)" = "$1" ]; }

# The design's places (client coordinates) of the controls a user presses.
readonly import_button=(172 101)  # 按钮3, 32,89 280x24
readonly start_button=(332 240)   # 按钮4, 320,128 24x224
readonly number_edit=(179 60)     # 编辑框_号码, 117,48 124x24
readonly test_button=(312 60)     # 按钮1, 260,48 104x24

# The controls in creation order: name, left, top, width, height, caption
# ("*" where it is not fixed: the address, the credit line).
readonly design_controls="\
编辑框_IP	116	7	124	24	*
标签1	4	7	104	24	在手机端输入此IP:
编辑框_号码	117	48	124	24	
按钮1	260	48	104	24	单个拨号_测试用
按钮2	260	7	104	24	无法连接点这里
标签2	32	45	56	24	手机号:
按钮3	32	89	280	24	导入号码文本(以换行符分割)_也可直接拖进来
超级列表框1	16	130	280	224	
标签3	104	372	128	24	当前手机状态_未知
按钮4	320	128	24	224	开\r\n\r\n始\r\n\r\n自\r\n\r\n动\r\n\r\n批\r\n\r\n量\r\n\r\n拨\r\n\r\n号
标签4	248	392	128	24	*
按钮5	328	88	48	32	停止"

# --- steps ---------------------------------------------------------------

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
  local text status=0
  text=$(drv_box_text "信息：") || status=$?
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
  xdotool windowfocus --sync "$(drv_dialog_window)"
  sleep 0.3
  xdotool type --delay 2 "$(drv_dialog_path "$work/$1")"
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
  local attempt
  for attempt in 1 2 3; do
    xdotool mousemove "$1" "$2" click 3
    wait_for 3 has_dialog && break
    [ $attempt -lt 3 ] || fail "no popup menu after a right press at $1,$2"
  done
  local keys=()
  for _ in $(seq "$3"); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
  wait_for 10 no_dialog || fail "the popup menu stayed open"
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
  local text status=0
  text=$(drv_cell "$1" "$2") || status=$?
  if [ $status = 2 ]; then not_seen "cells"; return 0; fi
  [ "$text" = "$3" ] || fail "row $1 column $2 reads '$text', not '$3'"
}

# 导出结果 (the popup's fourth item, on row 0) to a file of $work typed into
# the real save dialog.
choose_export() {
  local point status=0
  point=$(drv_row_point 0) || status=$?
  [ $status = 0 ] || fail "rows on screen are not seen: 导出结果 needs them"
  choose_from_menu_at "${point% *}" "${point#* }" 4
  wait_for 20 has_dialog || fail "no save dialog after 导出结果"
  xdotool windowfocus --sync "$(drv_dialog_window)"
  sleep 0.3
  xdotool type --delay 2 "$(drv_dialog_path "$work/$1")"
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

# --- tables --------------------------------------------------------------

# A phone connects, a test dial, a file imported through the dialog, a batch
# of three to its end, marks and copies, a file dropped, and Esc.
readonly batch_of_three="\
start
window_size 392 442
controls_in_place
phone_connects 4
test_dial 10086
import_through_dialog numbers.txt 3
start_batch 4
link_box 手机端已断开
dials 10086 13800000001 13800000002 13800000003
cells 2 OK OK OK
screenshot
mark_row 1
cells_of_row 1 3 标注
copy_row 1 13800000002
copy_below_rows 1
drop 5 more.txt
cells 1 13800000001 13800000002 13800000003 张三 555
esc_ends 0"

# Chinese texts through every edge: the captions, a GBK file shown, copied as
# Unicode and dialled as the same GBK bytes.
readonly gbk_texts="\
start
controls_in_place
phone_connects 1
import_through_dialog gbk.txt 1
cells 1 张三13800000001
copy_row 0 张三13800000001
start_batch 1
link_box 手机端已断开
dials 张三13800000001
esc_ends 0"

# The program killed in the middle of a call and started again: the earlier
# list is restored with its marks, and 开始 finishes it from the interrupted
# number (dialled a second time), none skipped.
readonly restore_after_kill="\
start
phone_connects 9 5000
import_through_dialog five.txt 5
mark_row 3
start_batch_until_call 13900000002
kill_program
start
restore_box
screenshot
row_shown_selected 1
cells_of_row 0 2 OK
cells_of_row 3 3 标注
phone_connects 3
start_batch 3
link_box 手机端已断开
dials 13900000001 13900000002 13900000002 13900000003 13900000004
cells_of_row 4 2 OK
cells_of_row 3 3 标注
esc_ends 0"

# A short batch, then 导出结果 to .xlsx and to .csv through the real save
# dialog, and once into a folder that refuses it.
readonly export_results="\
start
phone_connects 2
import_through_dialog numbers.txt 3
start_batch 2
link_box 手机端已断开
dials 13800000001 13800000002
export_to results.xlsx
export_to results.csv
export_refused
esc_ends 0"

write_number_files() {
  printf '13800138000\r\n+86 138 0013 8000\r\n13900000001\r\n138-0013-8000\r\n13700000009\r\n' >"$work/repeats.txt"
  # In the data folder of either program (Linux: beside the journal in
  # batch-dialer/ under XDG_DATA_HOME).
  mkdir -p "$work/data/batch-dialer"
  printf '137 0000 0009\r\n' >"$work/data/免打扰.txt"
  printf '137 0000 0009\r\n' >"$work/data/batch-dialer/免打扰.txt"
  printf '13900000001\r\n13900000002\r\n\r\n13900000003\r\n13900000004\r\n' >"$work/five.txt"
  printf '13800000001\r\n13800000002\r\n13800000003\r\n' >"$work/numbers.txt"
  printf '张三\r\n555\r\n' | iconv -f UTF-8 -t GBK >"$work/more.txt"
  printf '张三13800000001\r\n' | iconv -f UTF-8 -t GBK >"$work/gbk.txt"
}

# What came of each call: outcome labels, 重拨, repeats and 免打扰.
# shellcheck source=scenario_labels.sh
source "$scenario_dir/scenario_labels.sh"

# Runs the steps of a table, one per line: a name and its arguments.
run_scenario() {
  write_number_files
  local step args
  while read -r step args; do
    [ -n "$step" ] || continue
    echo "step: $step $args"
    current_step="$step${args:+ $args}"
    # shellcheck disable=SC2086  # the arguments are words
    "step_$step" $args
  done <<<"$1"
  if [ ${#skipped_checks[@]} -gt 0 ]; then
    echo "checks SKIPPED on this platform (${#skipped_checks[@]}):"
    printf '  %s\n' "${skipped_checks[@]}"
  fi
}

stop_scenario_processes() {
  if [ -n "$phone_pid" ]; then kill "$phone_pid" 2>/dev/null || true; fi
  if [ -n "$program_pid" ]; then kill "-${kill_signal:-TERM}" "$program_pid" 2>/dev/null || true; fi
}
