# shellcheck shell=bash disable=SC2034,SC2154  # the runner sets and reads these
# The walk of customer lists as tables (.xlsx and .csv with names and
# remarks): its steps and its table, sourced by scenario.sh.

# The caption a control of the design shows now (the label below the list),
# read as the control list reads it.
control_caption() {
  local index seen
  index=$(awk -F'\t' -v name="$1" '$1 == name { print NR; exit }' <<<"$design_controls")
  [ -n "$index" ] || fail "no control $1 in the design"
  seen=$(drv_controls) || return 2
  sed -n "${index}p" <<<"$seen" | cut -f5-
}
caption_matches() {
  local text
  text=$(control_caption "$1") || return 1
  # shellcheck disable=SC2053  # $2 is a pattern
  [[ "$text" == $2 ]]
}

# The label below the list reads the rest of the words, joined by spaces (a
# pattern; nothing: empty), within a few seconds.
step_label_reads() {
  local want="$*" status=0
  control_caption 标签_正在拨打 >/dev/null || status=$?
  if [ $status = 2 ]; then not_seen "the label below the list"; return 0; fi
  wait_for 8 caption_matches 标签_正在拨打 "$want" ||
    fail "the label below the list reads '$(control_caption 标签_正在拨打)', not '$want'"
  echo "  the label reads: $(control_caption 标签_正在拨打)"
}

# A customer list as people have it: a workbook written by openpyxl with
# 序号, 姓名, 电话 (one number a text cell, one a number cell, as Excel
# keeps them), 地址 and 备注; and a CSV as Chinese Excel saves it (GBK, no
# mark, CR LF) with a quoted remark holding a comma.
step_table_files() {
  /usr/bin/python3 - "$work/people.xlsx" <<'EOF' || fail "openpyxl cannot write the workbook"
import sys
import openpyxl

book = openpyxl.Workbook()
sheet = book.active
sheet.append(["序号", "姓名", "电话", "地址", "备注"])
sheet.append([1, "王五", "13800138000", "北京", "老客户"])
sheet.append([2, "赵六", 8613800138001, "上海", "回访"])
book.save(sys.argv[1])
EOF
  printf '姓名,手机,备注\r\n张三,13900000001,"下午再打,周五"\r\n' | iconv -f UTF-8 -t GBK \
    >"$work/people.csv"
}

# A file dropped on the window (as step_drop drops it); the box "信息："
# after the import says what was taken: the rest of the words, joined (a
# pattern). The list then has $1 rows.
step_drop_table() {
  local rows=$1 file=$2
  shift 2
  if [ ! -x "$work/xdnd-drop" ]; then
    cc -O1 -D_POSIX_C_SOURCE=200809L "$scenario_dir/../../tools/xdnd-drop/xdnd_drop.c" -lX11 \
      -o "$work/xdnd-drop" || fail "cannot build xdnd-drop"
  fi
  # The box may come while the drop is still being taken, so the drop's
  # end is waited for after the box.
  "$work/xdnd-drop" "$main" 150 250 "$work/$file" >"$work/drop.log" 2>&1 &
  local drop_pid=$!
  answer_info_box "$*"
  wait "$drop_pid" || fail "the drop was not taken: $(cat "$work/drop.log")"
  step_rows "$rows"
}

# The .xlsx written by 导出结果 has each row's 姓名 and 备注:
# "number|name|remark" words, one a row.
step_export_names_to() {
  local file=$1
  shift
  choose_export "$file"
  wait_for 30 exported "$file" || fail "导出结果 wrote no $file"
  /usr/bin/python3 "$scenario_dir/check_export.py" --names "$work/$file" "$@" ||
    fail "$file does not read back right"
}

# --- tables --------------------------------------------------------------

# The workbook and the CSV dropped, each box read; names and remarks in the
# list; a batch whose label below the list names the customer being called
# and is empty once the batch has ended; the export ends in 姓名 and 备注.
readonly table_import="start
phone_connects 3 1500
table_files
drop_table 2 people.xlsx 导入 2 行：号码取自「电话」列，姓名取自「姓名」列，备注取自「备注」列
drop_table 3 people.csv 导入 1 行：号码取自「手机」列，姓名取自「姓名」列，备注取自「备注」列
cells 0 1 2 1
cells 1 13800138000 8613800138001 13900000001
cells 4 王五 赵六 张三
cells 5 老客户 回访 下午再打,周五
start_batch_until_call 13800138000
label_reads 正在拨打：王五 13800138000
in_call_to 13900000001
label_reads 正在拨打：张三 13900000001
calls_ended 3
link_box 手机端已断开
dials 13800138000 8613800138001 13900000001
label_reads
export_names_to names.xlsx 13800138000|王五|老客户 8613800138001|赵六|回访 13900000001|张三|下午再打,周五
esc_ends 0"
