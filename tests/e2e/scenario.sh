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
# The pauses after calls are drawn from this seed: the same each run, and of
# 2-5 s it draws 5, 3, 4 and 2 (a seed may draw them all alike).
export BATCH_DIALER_PACING_SEED=4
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
按钮5	328	88	48	32	停止
标签_正在拨打	16	355	280	17	*"

# The steps, each a function step_NAME taking the words after its name.
source "$scenario_dir/scenario_steps.sh"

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
# Customer lists as tables; the pacing of the batch.
# shellcheck source=scenario_tables.sh
source "$scenario_dir/scenario_tables.sh"
# shellcheck source=scenario_pacing.sh
source "$scenario_dir/scenario_pacing.sh"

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
