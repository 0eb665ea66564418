# shellcheck shell=bash disable=SC2034,SC2154  # the runner sets and reads these
# The walks of the batch's pacing (the pause after each call, working hours
# and the daily cap, set in 拨号设置... or in 设置.ini): their steps and
# tables, sourced by scenario.sh after scenario_tables.sh.

# 设置.ini of the data folder of either program (Linux: batch-dialer/ under
# XDG_DATA_HOME).
settings_files=("data/设置.ini" "data/batch-dialer/设置.ini")
settings_file_says() {
  local file
  for file in "${settings_files[@]}"; do
    [ -f "$work/$file" ] && grep -qx "$1"$'\r\\?' "$work/$file" && return 0
  done
  return 1
}

# Five customers for the pacing walk, a GBK CSV as Chinese Excel saves it.
step_pacing_files() {
  printf '姓名,电话,备注\r\n王五,13500000001,老客户\r\n赵六,13500000002,\r\n张三,13500000003,\r\n李四,13500000004,回访\r\n陈七,13500000005,\r\n' |
    iconv -f UTF-8 -t GBK >"$work/pace.csv"
}

# As phone_connects, and each line of phone-sim's log is also written, with
# the time it came, to phone.times: the gaps between a call's end and the
# next dial are read from there.
step_phone_connects_timed() {
  : >"$work/phone.log"
  : >"$work/phone.times"
  "$bin_dir/phone-sim" --port 12345 --ring-ms 200 --talk-ms "${2:-300}" --calls "$1" \
    > >(while IFS= read -r line; do
      printf '%s\n' "$line" >>"$work/phone.log"
      printf '%s %s\n' "$EPOCHREALTIME" "$line" >>"$work/phone.times"
    done) 2>&1 &
  phone_pid=$!
  wait_for 10 phone_said "connected to" || fail "phone-sim did not connect"
  step_link_box 手机端已连接
}

# 拨号设置... (the popup's seventh item, on row 0): its fields typed in their
# Tab order, 最短等待秒数, 最长等待秒数, 工作时段 and 每天最多拨打 ("-" for
# empty), then Enter for 确定. The dialog goes and 设置.ini holds them.
step_pacing_dialog() {
  local want=("最短等待秒数=$1" "最长等待秒数=$2" "工作时段=${3#-}" "每天最多拨打=$4")
  # Under load wine may lose a key of the menu's or the dialog's, as it
  # loses clicks: once more, and then it must hold.
  if ! fill_pacing_dialog "$@" || ! settings_say "${want[@]}"; then
    echo "  (设置.ini does not hold the fields typed: the dialog once more)"
    fill_pacing_dialog "$@" || fail "no dialog 拨号设置 after choosing 拨号设置..."
    settings_say "${want[@]}" ||
      fail "设置.ini does not say ${want[*]}: $(cat "$work/${settings_files[0]}" "$work/${settings_files[1]}" 2>/dev/null)"
  fi
}
settings_say() {
  local line
  for line in "$@"; do settings_file_says "$line" || return 1; done
}
fill_pacing_dialog() {
  local point status=0
  point=$(drv_row_point 0) || status=$?
  [ $status = 0 ] || fail "rows on screen are not seen: 拨号设置... needs them"
  # As choose_from_menu_at, but the menu gives way to the dialog.
  local attempt
  for attempt in 1 2 3; do
    xdotool mousemove "${point% *}" "${point#* }" click 3
    wait_for 3 has_dialog && break
    [ $attempt -lt 3 ] || fail "no popup menu after a right press on row 0"
  done
  xdotool key Down Down Down Down Down Down Down Return
  wait_for 10 has_box 拨号设置 || return 1
  local dialog value
  dialog=$(drv_box_window 拨号设置)
  xdotool windowfocus --sync "$dialog"
  sleep 0.3
  # The first field has the focus as the dialog opens.
  for value in "$@"; do
    xdotool key End shift+Home BackSpace
    [ "$value" = - ] || xdotool type --delay 5 "$value"
    xdotool key Tab
  done
  if [ -n "$screenshot" ]; then
    import -window "$dialog" "${screenshot%.png}-dialog.png"
    echo "screenshot: ${screenshot%.png}-dialog.png"
  fi
  xdotool key Return
  wait_for 10 no_box 拨号设置 || fail "the dialog stayed open after 确定 (a box: $(drv_box_text 信息： || true))"
  drv_activate_main
}

# 设置.ini written before the program starts: working hours of one hour
# that begins two hours from now, and a daily cap of $1.
step_settings_outside_hours() {
  hours_start=$(date -d '+2 hours' +%H:%M)
  local end file
  end=$(date -d '+3 hours' +%H:%M)
  for file in "${settings_files[@]}"; do
    mkdir -p "$(dirname "$work/$file")"
    printf '\xef\xbb\xbf[拨号]\r\n最短等待秒数=0\r\n最长等待秒数=0\r\n工作时段=%s-%s\r\n每天最多拨打=%s\r\n' \
      "$hours_start" "$end" "$1" >"$work/$file"
  done
}

# 按钮4 pressed; nothing waited for.
step_press_start() { drv_click "${start_button[@]}"; }

# The label below the list says when the working hours start.
step_label_says_hours_start() { step_label_reads "非工作时段，$hours_start 开始拨号"; }

# A few ticks pass with no dial reaching the phone.
step_no_dial() {
  sleep "$(awk -v ms="$BATCH_DIALER_TICK_MS" 'BEGIN { print 5 * ms / 1000 }')"
  ! grep -q '^dial' "$work/phone.log" || fail "dialled: $(grep '^dial' "$work/phone.log")"
}

# The box of the daily cap: "今天已拨打 $1 个号码...".
step_cap_box() { answer_info_box "今天已拨打 $1 个号码*"; }

# Esc ends the program; its phone goes with the connection and its dials
# stay in the walk's record; the program starts again on the same data.
step_restart() {
  step_esc_ends 0
  wait "$phone_pid" 2>/dev/null || true
  phone_pid=""
  cat "$work/phone.log" >>"$work/earlier-phones.log"
  : >"$work/phone.log"
  step_start
}

# Between a call's end and the next dial, each time: at least $1 s and at
# most $2 s and one tick, with a little for the way to the phone and the
# log's stamps; the whole seconds of the gaps not all alike.
step_gaps_within() {
  local report
  report=$(awk -v lo="$1" -v hi="$2" -v tick="$BATCH_DIALER_TICK_MS" '
    $2 == "call" && $4 == "ended" { ended = $1; next }
    $2 == "dial" && ended != "" {
      gap = $1 - ended; ended = ""; n++
      printf "%.2f ", gap
      if (gap < lo - 0.05 || gap > hi + tick / 1000 + 0.4) bad = bad " " sprintf("%.2f", gap)
      seconds[int(gap)] = 1
    }
    END {
      kinds = 0; for (s in seconds) kinds++
      if (n == 0) print "no gaps"
      else if (bad != "") print "out of bounds:" bad
      else if (n > 1 && kinds == 1) print "all alike"
      else print "ok"
    }' "$work/phone.times")
  echo "  gaps (s): $report"
  [[ "$report" == *" ok" ]] || fail "the pauses between calls: $report"
  local gaps
  gaps=$(grep -c ' dial ' "$work/phone.times")
  [ "$gaps" -ge 2 ] || fail "only $gaps dials"
}

# --- tables --------------------------------------------------------------

# The pause set to 2-5 s in the dialog; five calls of a dropped CSV, the
# label counting the pause down (the screenshot), the gaps random within
# their bounds.
readonly pacing_pause="start
pacing_files
phone_connects_timed 5
drop_table 5 pace.csv 导入 5 行：号码取自「电话」列，姓名取自「姓名」列，备注取自「备注」列
pacing_dialog 2 5 - 0
start_batch_until_call 13500000001
label_reads 等待 [1-5] 秒
screenshot
calls_ended 5
link_box 手机端已断开
dials 13500000001 13500000002 13500000003 13500000004 13500000005
gaps_within 2 5
esc_ends 0"

# Working hours that exclude now (设置.ini written before the start): 开始
# dials nothing and the label says when they start. The hours cleared in the
# dialog: the batch, still started, dials by itself; the cap of 2 stops it
# with the box, and after a restart on the same day 开始 shows the box again
# and dials nothing.
readonly pacing_hours_and_cap="settings_outside_hours 2
start
phone_connects 0
drop 3 numbers.txt
press_start
label_says_hours_start
no_dial
pacing_dialog 0 0 - 2
calls_ended 2
cap_box 2
label_reads 今天已拨打 2 个号码，已达上限
dials 13800000001 13800000002
restart
restore_box
phone_connects 0
press_start
cap_box 2
label_reads 今天已拨打 2 个号码，已达上限
dials 13800000001 13800000002
esc_ends 0"
