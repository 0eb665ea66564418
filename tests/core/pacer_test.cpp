// One phone's pacing over a fake clock and a scripted draw: the pause after
// each call, the working hours and the daily cap.
#include "core/pacing/pacer.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "core/pacing/pacing_settings.h"
#include "core/pacing_fakes.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace pacer_test {

using test::FakeRandomSource;
using test::FakeWallClock;

PacingSettings Settings(int shortest, int longest, const char* hours = "", int cap = 0) {
  PacingSettings settings;
  settings.shortestPauseSeconds = shortest;
  settings.longestPauseSeconds = longest;
  settings.workingHours = *WorkingHours::Parse(hours);
  settings.dailyCap = cap;
  return settings;
}

struct Rig {
  explicit Rig(const PacingSettings& settings) : pacer(settings, clock, random) {
    clock.Set(2025, 3, 14, 10, 0);
  }
  // One call of the batch: dialled now, its row finished `talk` seconds later.
  void Call(int talkSeconds = 20) {
    pacer.OnDialSent(DialKind::Next);
    clock.AdvanceSeconds(talkSeconds);
    pacer.OnRowFinished();
  }
  FakeWallClock clock;
  FakeRandomSource random;
  Pacer pacer;
};

// The pause is drawn from [shortest, longest] (the longest at least the
// shortest) at each row's end, anew each time, and lasts that many seconds
// to the millisecond, counted down in whole seconds.
TEST(PacerTest, ThePauseIsDrawnAnewForEachCallWithinItsBounds) {
  struct Case {
    int shortest;
    int longest;
    std::pair<int, int> range;
  };
  const Case cases[] = {{2, 5, {2, 5}}, {5, 2, {5, 5}}, {0, 0, {0, 0}}, {3600, 3600, {3600, 3600}}};
  for (const Case& c : cases) {
    Rig rig(Settings(c.shortest, c.longest));
    rig.pacer.OnStart();
    rig.Call();
    rig.Call();
    EXPECT_EQ(rig.random.asked, (std::vector<std::pair<int, int>>{c.range, c.range}))
        << c.shortest << "-" << c.longest;
  }

  Rig rig(Settings(2, 5));
  rig.random.script = {4, 2};
  rig.pacer.OnStart();
  EXPECT_EQ(rig.pacer.Decide().state, PaceState::Dial);
  rig.clock.Advance(700);  // a call end in the middle of a second
  rig.Call();
  PaceDecision decision = rig.pacer.Decide();
  EXPECT_EQ(decision.state, PaceState::Wait);
  EXPECT_EQ(decision.secondsLeft, 4);
  EXPECT_EQ(decision.Label(), ConcatText({texts::kWaitHead, "4", texts::kWaitTail}));
  rig.clock.Advance(1);
  EXPECT_EQ(rig.pacer.Decide().secondsLeft, 4);
  rig.clock.Advance(3998);
  EXPECT_EQ(rig.pacer.Decide().secondsLeft, 1);
  rig.clock.Advance(1);
  EXPECT_EQ(rig.pacer.Decide().state, PaceState::Dial);
  // The second call's pause is the second draw.
  rig.Call();
  EXPECT_EQ(rig.pacer.Decide().secondsLeft, 2);
  rig.clock.AdvanceSeconds(2);
  EXPECT_EQ(rig.pacer.Decide().state, PaceState::Dial);
}

// No pause before the first dial after 开始, 从此号码开始拨号 or 重拨, nor
// before a dial sent again after a lost connection.
TEST(PacerTest, NoPauseWhereTheUserOrALostDialRestarts) {
  using Step = void (*)(Pacer&);
  const std::pair<const char*, Step> restarts[] = {
      {"开始", [](Pacer& p) { p.OnStart(); }},
      {"从此号码开始拨号", [](Pacer& p) { p.OnStartHere(); }},
      {"重拨", [](Pacer& p) { p.OnRedial(); }},
      {"停止 then 开始",
       [](Pacer& p) {
         p.OnStop();
         p.OnStart();
       }},
  };
  for (const auto& [name, restart] : restarts) {
    Rig rig(Settings(30, 30));
    rig.pacer.OnStart();
    rig.Call();
    ASSERT_EQ(rig.pacer.Decide().state, PaceState::Wait) << name;
    restart(rig.pacer);
    EXPECT_EQ(rig.pacer.Decide().state, PaceState::Dial) << name;
  }

  // A dial lost before its row finished goes out again at once, even while
  // a pause would otherwise hold the next one, and is not counted again.
  Rig rig(Settings(30, 30, "", 2));
  rig.pacer.OnStart();
  rig.Call();
  rig.clock.AdvanceSeconds(30);
  rig.pacer.OnDialSent(DialKind::Next);
  EXPECT_EQ(rig.pacer.Decide(DialKind::Resent).state, PaceState::Dial);
  rig.pacer.OnDialSent(DialKind::Resent);
  EXPECT_EQ(rig.pacer.Count().dials, 2);
  EXPECT_EQ(rig.random.asked.size(), 1u);
}

// The cap counts the batch's dials of the local day; at the cap the batch
// dials nothing more that day, a resent dial still goes out, and the next
// day starts from none, also when the day changes while the batch waits.
TEST(PacerTest, TheDailyCapCountsTheDaysDials) {
  Rig rig(Settings(0, 0, "", 2));
  rig.clock.Set(2025, 3, 14, 23, 58);
  rig.pacer.OnStart();
  rig.Call();
  EXPECT_EQ(rig.pacer.Count(), (DailyCount{20250314, 1}));
  EXPECT_EQ(rig.pacer.Decide().state, PaceState::Dial);
  rig.pacer.OnDialSent(DialKind::Next);
  // The second dial's call is up: it was the last one of the day.
  PaceDecision decision = rig.pacer.Decide();
  EXPECT_EQ(decision.state, PaceState::CapReached);
  EXPECT_EQ(decision.dialsToday, 2);
  EXPECT_EQ(decision.Label(), ConcatText({texts::kDialledTodayHead, "2", texts::kCapReachedTail}));
  EXPECT_EQ(rig.pacer.Decide(DialKind::Resent).state, PaceState::Dial);
  rig.clock.AdvanceSeconds(10);
  rig.pacer.OnRowFinished();
  EXPECT_EQ(rig.pacer.Decide().state, PaceState::CapReached);
  // 开始 on the same day changes nothing.
  rig.pacer.OnStart();
  EXPECT_EQ(rig.pacer.Decide().state, PaceState::CapReached);
  // Midnight while the batch waits.
  rig.clock.Set(2025, 3, 15, 0, 0);
  EXPECT_EQ(rig.pacer.Decide().state, PaceState::Dial);
  EXPECT_EQ(rig.pacer.Count(), (DailyCount{20250315, 0}));
  rig.pacer.OnDialSent(DialKind::Next);
  EXPECT_EQ(rig.pacer.Count(), (DailyCount{20250315, 1}));

  // A month's and a year's end are a new day as well.
  Rig late(Settings(0, 0, "", 1));
  late.clock.Set(2025, 12, 31, 23, 59, 59);
  late.Call(0);
  EXPECT_EQ(late.pacer.Decide().state, PaceState::CapReached);
  late.clock.AdvanceSeconds(1);
  EXPECT_EQ(late.pacer.Decide().state, PaceState::Dial);
  EXPECT_EQ(late.pacer.Count(), (DailyCount{20260101, 0}));

  EXPECT_EQ(Pacer::CapReachedMessage(200),
            ConcatText({texts::kDialledTodayHead, "200", texts::kCapReachedBoxTail}));
}

// The count the journal kept holds after a restart on the same day and is
// none on a later one.
TEST(PacerTest, ACountKeptByTheJournalHoldsForItsDayOnly) {
  struct Case {
    const char* name;
    DailyCount kept;
    PaceState first;
    DailyCount afterOneDial;
  };
  const Case cases[] = {
      {"same day, at the cap", {20250314, 3}, PaceState::CapReached, {20250314, 4}},
      {"same day, under it", {20250314, 2}, PaceState::Dial, {20250314, 3}},
      {"the day before", {20250313, 3}, PaceState::Dial, {20250314, 1}},
      {"a day ahead (the clock was put back)", {20250315, 3}, PaceState::Dial, {20250314, 1}},
      {"nothing kept", {}, PaceState::Dial, {20250314, 1}},
  };
  for (const Case& c : cases) {
    Rig rig(Settings(0, 0, "", 3));
    rig.pacer.Restore(c.kept);
    rig.pacer.OnStart();
    EXPECT_EQ(rig.pacer.Decide().state, c.first) << c.name;
    rig.pacer.OnDialSent(DialKind::Next);
    EXPECT_EQ(rig.pacer.Count(), c.afterOneDial) << c.name;
  }
}

TEST(PacerTest, OutsideTheWorkingHoursItSaysWhenDiallingStarts) {
  Rig rig(Settings(0, 0, "09:00-12:00,13:30-18:00"));
  rig.clock.Set(2025, 3, 14, 12, 0);
  rig.pacer.OnStart();
  PaceDecision decision = rig.pacer.Decide();
  EXPECT_EQ(decision.state, PaceState::OutsideHours);
  EXPECT_EQ(decision.nextStart, 13 * 60 + 30);
  EXPECT_EQ(decision.Label(),
            ConcatText({texts::kOutsideHoursHead, "13:30", texts::kOutsideHoursTail}));
  // A dial sent again waits for the hours too.
  EXPECT_EQ(rig.pacer.Decide(DialKind::Resent).state, PaceState::OutsideHours);
  rig.clock.Set(2025, 3, 14, 13, 29, 59);
  EXPECT_EQ(rig.pacer.Decide().state, PaceState::OutsideHours);
  rig.clock.AdvanceSeconds(1);
  EXPECT_EQ(rig.pacer.Decide().state, PaceState::Dial);
  rig.clock.Set(2025, 3, 14, 18, 0);
  EXPECT_EQ(rig.pacer.Decide().nextStart, 9 * 60);

  // A system without local time cannot tell the hours: it dials rather than
  // wait for ever.
  rig.clock.localTimeKnown = false;
  EXPECT_EQ(rig.pacer.Decide().state, PaceState::Dial);
}

// New settings wait for the end of a call that is up, and take effect at
// once when none is; the pause already drawn runs its course.
TEST(PacerTest, NewSettingsApplyFromTheNextCallEnd) {
  Rig rig(Settings(10, 10));
  rig.pacer.OnStart();
  rig.pacer.OnDialSent(DialKind::Next);
  rig.pacer.SetSettings(Settings(3, 3, "", 1));
  EXPECT_EQ(rig.pacer.Settings(), Settings(10, 10));
  // The call up is under the old settings: no cap yet.
  EXPECT_EQ(rig.pacer.Decide(DialKind::Resent).state, PaceState::Dial);
  rig.pacer.OnRowFinished();
  EXPECT_EQ(rig.random.asked.back(), (std::pair<int, int>{3, 3}));
  EXPECT_EQ(rig.pacer.Decide().state, PaceState::CapReached);

  // Waiting, no call up: the new hours hold at once, the drawn pause stays.
  Rig idle(Settings(10, 10, "00:00-01:00"));
  idle.pacer.OnStart();
  idle.Call();
  EXPECT_EQ(idle.pacer.Decide().state, PaceState::OutsideHours);
  idle.pacer.SetSettings(Settings(0, 0));
  EXPECT_EQ(idle.pacer.Decide().state, PaceState::Wait);
  idle.clock.AdvanceSeconds(10);
  EXPECT_EQ(idle.pacer.Decide().state, PaceState::Dial);
}

// A clock put back during a pause does not stretch it by as much.
TEST(PacerTest, AClockPutBackDoesNotStretchThePause) {
  Rig rig(Settings(5, 5));
  rig.pacer.OnStart();
  rig.Call();
  rig.clock.AdvanceSeconds(-3600);
  EXPECT_EQ(rig.pacer.Decide().secondsLeft, 5);
  rig.clock.AdvanceSeconds(5);
  EXPECT_EQ(rig.pacer.Decide().state, PaceState::Dial);
}

// The real draw reaches both ends of its range and nothing outside it.
TEST(PacerTest, TheSystemDrawCoversItsRange) {
  SystemRandomSource random;
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(random.UniformInt(2, 5));
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
  EXPECT_EQ(random.UniformInt(7, 7), 7);
  EXPECT_EQ(random.UniformInt(7, 3), 7);
}

}  // namespace pacer_test
}  // namespace dialer
