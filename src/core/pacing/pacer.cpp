/*
 * Paces the batch's dials. Decide checks, in order, the daily cap (for Next dials only), working
 * hours, and the random pause after the last finished row. OnDialSent counts dials per local day,
 * and OnRowFinished starts a new pause. New settings wait in pending_ while a call is up and take
 * effect at the stop, the row's end or a restart.
 */
#include "core/pacing/pacer.h"

#include <string>

#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;

// Rounds towards the past: 1500 ms gives 1 s, and -1500 ms gives -2 s.
std::int64_t SecondsOf(std::int64_t milliseconds) {
  // Whole seconds towards the past, also before 1970.
  return milliseconds >= 0
             ? milliseconds / kMillisecondsPerSecond
             : -((-milliseconds + kMillisecondsPerSecond - 1) / kMillisecondsPerSecond);
}

Text Number(int value) { return std::to_string(value); }

}  // namespace

Text PaceDecision::Label() const {
  switch (state) {
    case PaceState::Dial:
      return {};
    case PaceState::Wait:
      return ConcatText({texts::kWaitHead, Number(secondsLeft), texts::kWaitTail});
    case PaceState::OutsideHours:
      return ConcatText({texts::kOutsideHoursHead, ClockText(nextStart), texts::kOutsideHoursTail});
    case PaceState::CapReached:
      return ConcatText({texts::kDialledTodayHead, Number(dialsToday), texts::kCapReachedTail});
  }
  return {};
}

Text Pacer::CapReachedMessage(int dialsToday) {
  return ConcatText({texts::kDialledTodayHead, Number(dialsToday), texts::kCapReachedBoxTail});
}

Pacer::Pacer(const PacingSettings& settings, WallClock& clock, RandomSource& random)
    : settings_(settings), clock_(clock), random_(random) {}

// For example, 31 January 2025 gives 20250131. When the clock gives no local time the result is
// empty, and RollDay then leaves the count as it is.
std::optional<std::int32_t> Pacer::Today(std::int64_t nowSeconds) {
  const std::optional<std::tm> local = clock_.LocalTime(nowSeconds);
  if (!local) return std::nullopt;
  return (local->tm_year + 1900) * 10000 + (local->tm_mon + 1) * 100 + local->tm_mday;
}

void Pacer::RollDay(std::int64_t nowSeconds) {
  const std::optional<std::int32_t> today = Today(nowSeconds);
  if (today && *today != count_.day) count_ = {*today, 0};
}

PaceDecision Pacer::Decide(DialKind kind) {
  const std::int64_t now = clock_.NowMilliseconds();
  const std::int64_t nowSeconds = SecondsOf(now);
  RollDay(nowSeconds);

  PaceDecision decision;
  // A dailyCap of 0 or less means no cap.
  if (kind == DialKind::Next && settings_.dailyCap > 0 && count_.dials >= settings_.dailyCap) {
    decision.state = PaceState::CapReached;
    decision.dialsToday = count_.dials;
    return decision;
  }
  // Without a local time the working-hours check is skipped and dialing is not held back by it.
  if (const std::optional<std::tm> local = clock_.LocalTime(nowSeconds)) {
    const int minute = local->tm_hour * 60 + local->tm_min;
    if (const std::optional<int> next = settings_.workingHours.NextStart(minute)) {
      decision.state = PaceState::OutsideHours;
      decision.nextStart = *next;
      return decision;
    }
  }
  if (kind == DialKind::Next && pauseLength_ > 0) {
    // A clock set back during the pause must not stretch it by as much.
    if (now < pauseFrom_) pauseFrom_ = now;
    const std::int64_t left = pauseFrom_ + pauseLength_ - now;
    if (left > 0) {
      decision.state = PaceState::Wait;
      // Rounds up, so 1200 ms left shows as 2 seconds.
      decision.secondsLeft =
          static_cast<int>((left + kMillisecondsPerSecond - 1) / kMillisecondsPerSecond);
      return decision;
    }
    pauseLength_ = 0;
  }
  return decision;
}

void Pacer::Restart() {
  pauseLength_ = 0;
  callUp_ = false;
  ApplyPending();
}

void Pacer::OnStop() {
  callUp_ = false;
  ApplyPending();
}

void Pacer::OnDialSent(DialKind kind) {
  callUp_ = true;
  pauseLength_ = 0;
  // A resent dial clears the pause but does not count towards the daily cap.
  if (kind == DialKind::Resent) return;
  RollDay(SecondsOf(clock_.NowMilliseconds()));
  ++count_.dials;
}

void Pacer::OnRowFinished() {
  callUp_ = false;
  // Pending settings are applied before the pause is drawn, so the new pause bounds hold at once.
  ApplyPending();
  const int seconds = random_.UniformInt(settings_.shortestPauseSeconds, settings_.LongestPause());
  pauseFrom_ = clock_.NowMilliseconds();
  pauseLength_ = static_cast<std::int64_t>(seconds) * kMillisecondsPerSecond;
}

void Pacer::SetSettings(const PacingSettings& settings) {
  pending_ = settings;
  if (!callUp_) ApplyPending();
}

void Pacer::ApplyPending() {
  if (!pending_) return;
  settings_ = std::move(*pending_);
  pending_.reset();
}

}  // namespace dialer
