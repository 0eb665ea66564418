// Whether a phone may dial now: the pause after its last call, its working
// hours and its daily cap. One per phone; the program asks before each dial
// of the batch and tells it what happened. The test dial never asks.
#pragma once

#include <cstdint>
#include <optional>

#include "core/pacing/daily_count.h"
#include "core/pacing/pacing_settings.h"
#include "core/pacing/random_source.h"
#include "core/pacing/wall_clock.h"
#include "core/text/text.h"

namespace dialer {

enum class PaceState { Dial, Wait, OutsideHours, CapReached };

struct PaceDecision {
  PaceState state = PaceState::Dial;
  int secondsLeft = 0;  // Wait: whole seconds of the pause left, 1 or more
  int nextStart = 0;    // OutsideHours: the minute of the day dialling starts
  int dialsToday = 0;   // CapReached: the day's dials
  // What the label below the list shows while the batch waits (GBK):
  // "等待 7 秒", "非工作时段，13:30 开始拨号", "今天已拨打 200 个号码，已达上限";
  // empty for Dial.
  Text Label() const;
};

// Whether the dial asked about is the next one or a dial sent again after
// the connection was lost, which was paused and counted when it first went
// out: only the working hours hold it back.
enum class DialKind { Next, Resent };

class Pacer {
 public:
  Pacer(const PacingSettings& settings, WallClock& clock, RandomSource& random);

  // What the batch does at this moment. The day's count starts again when
  // the local date has changed since the last dial, also while waiting.
  PaceDecision Decide(DialKind kind = DialKind::Next);

  // 开始, 从此号码开始拨号 and 重拨此标注的号码: the next dial goes out
  // without a pause (hours and cap still hold).
  void OnStart() { Restart(); }
  void OnStartHere() { Restart(); }
  void OnRedial() { Restart(); }
  // 停止: settings waiting for a call end apply now.
  void OnStop();

  // A dial of the batch went out; a resent one was counted when first sent.
  void OnDialSent(DialKind kind);
  // The call end that finished a row: the pause is drawn, anew each time,
  // after settings changed during the call take effect.
  void OnRowFinished();

  // New settings take effect at once when no call is up, else from the end
  // of that call; a pause already drawn runs its course.
  void SetSettings(const PacingSettings& settings);
  const PacingSettings& Settings() const { return settings_; }

  // The count for the journal, and the count it kept (a count of an earlier
  // day reads as none).
  DailyCount Count() const { return count_; }
  void Restore(const DailyCount& count) { count_ = count; }

  // The box when the cap stops the batch: "今天已拨打 N 个号码，..." (GBK).
  static Text CapReachedMessage(int dialsToday);

 private:
  void Restart();
  void ApplyPending();
  // Today as yyyymmdd from the local calendar; nothing when the system
  // cannot tell, and then the count and hours stay as they were.
  std::optional<std::int32_t> Today(std::int64_t nowSeconds);
  void RollDay(std::int64_t nowSeconds);

  PacingSettings settings_;
  std::optional<PacingSettings> pending_;
  WallClock& clock_;
  RandomSource& random_;
  DailyCount count_;
  bool callUp_ = false;
  // The pause drawn at the latest row's end: it ends pauseFrom_ +
  // pauseLength_ (milliseconds).
  std::int64_t pauseFrom_ = 0;
  std::int64_t pauseLength_ = 0;
};

}  // namespace dialer
