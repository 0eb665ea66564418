# shellcheck shell=bash disable=SC2034,SC2154  # the runner sets and reads these
# The walk of outcome labels, 重拨, repeats and 免打扰: its steps and its
# table, sourced by scenario.sh (which writes its files in write_number_files).

# The box after an import that brought numbers the list already had: its
# text starts with $1 (a pattern); Return answers 确定.
step_repeats_box() { answer_info_box "$1*"; }

# A cell reads the rest of the words, joined by spaces ("" when none).
step_cell_is() {
  local row=$1 column=$2
  shift 2
  step_cells_of_row "$row" "$column" "$*"
}

# Row $1 clicked and the key $2 typed on the list: its outcome label.
step_label_row() {
  local point status=0
  point=$(drv_row_point "$1") || status=$?
  if [ $status = 2 ]; then not_seen "rows on screen"; return 0; fi
  xdotool mousemove "${point% *}" "${point#* }" click 1
  # The key labels whichever row is selected: unless the click's row is, the
  # label would land elsewhere and a later check would blame the wrong step.
  status=0
  drv_row_selected "$1" || status=$?
  if [ $status = 2 ]; then
    not_seen "the selection before the label key"
  else
    # A loaded machine's wine may lose the click itself: once more, then the
    # row must show it.
    if ! wait_for 5 row_selected "$1"; then
      xdotool mousemove "${point% *}" "${point#* }" click 1
      wait_for 5 row_selected "$1" || fail "row $1 is not shown selected after two clicks on it"
    fi
  fi
  xdotool key "$2"
}

# The batch goes on until the phone is in the call to $1 (its $2th dial of
# that number, 1 when not given).
step_in_call_to() {
  wait_for 40 dialled_times "$1" "${2:-1}" || fail "the batch did not dial $1 (${2:-1} times)"
  sleep 0.5  # ringing over: the phone reports in call
}
dialled_times() { [ "$(grep -c "^dial $1\$" "$work/phone.log")" -ge "$2" ]; }

# The phone has played its $1th call to its end.
step_calls_ended() {
  wait_for 40 phone_said "call $1 ended" || fail "the phone did not end call $1"
}

# 重拨此标注的号码 (the popup's fifth item) on row $1.
step_redial_label_of_row() {
  local point status=0
  point=$(drv_row_point "$1") || status=$?
  [ $status = 0 ] || fail "rows on screen are not seen: 重拨此标注的号码 needs them"
  choose_from_menu_at "${point% *}" "${point#* }" 5
}

# The .xlsx written by 导出结果 reads back: 状态, 标注 and 拨打次数 of each
# row, as "number|status|label|dials" words ("_" for a space).
step_export_labels_to() {
  local file=$1
  shift
  choose_export "$file"
  wait_for 30 exported "$file" || fail "导出结果 wrote no $file"
  /usr/bin/python3 "$scenario_dir/check_export.py" --labels "$work/$file" "$@" ||
    fail "$file does not read back right"
}

# --- tables --------------------------------------------------------------

# A short list with one number twice more in other spellings and one number
# on the do-not-call list; 确定 on the box marks the copies 重复. A batch with
# labels typed during its calls, then 重拨 over "3 未接通": each of them once
# more, its label cleared as it is dialled; the export has the labels and the
# counts of dials.
readonly labels_and_repeats="start
phone_connects 4 2500
import_through_dialog repeats.txt 5
repeats_box 有 2 个号码与列表中已有的号码重复
cell_is 1 2 重复
cell_is 3 2 重复
cell_is 4 2 免打扰
start_batch_until_call 13800138000
label_row 0 3
in_call_to 13900000001
label_row 2 3
calls_ended 2
cell_is 0 3 3 未接通
cell_is 2 3 3 未接通
redial_label_of_row 2
in_call_to 13800138000 2
cell_is 0 3
label_row 0 1
calls_ended 4
link_box 手机端已断开
dials 13800138000 13900000001 13800138000 13900000001
cell_is 0 3 1 有意向
cell_is 2 3
cell_is 4 2 免打扰
export_labels_to labels.xlsx 13800138000|OK|1_有意向|2 +86_138_0013_8000|重复||0 13900000001|OK||2 138-0013-8000|重复||0 13700000009|免打扰||0
esc_ends 0"
