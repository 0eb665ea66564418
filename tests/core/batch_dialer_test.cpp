#include "core/dialing/batch_dialer.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <vector>

#include "common/fake_number_list.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace batch_dialer_test {

using test::FakeNumberList;

// What the dialer runs against: the list, the phone and the tracker's
// call-end count.
struct Rig {
  FakeNumberList list;
  BatchDialer dialer;
  long long callEnds = 0;
  test::FakeSender phone;

  BatchDialer::Sender Sender() {
    return [this](std::string_view number) {
      // A dial of nothing would wait forever for a call no phone places.
      EXPECT_FALSE(BatchDialer::IsBlankNumber(number)) << "dial of a blank row";
      return phone.Send(number);
    };
  }
  void Tick() { dialer.Tick(callEnds, list, Sender()); }
};

struct Step {
  enum Kind { kTick, kCallEnd, kImport, kPhoneGone, kPhoneBack, kDialLost, kCheck } kind;
  int times = 1;
  TextList numbers;  // kImport: appended rows; kCheck: every number sent so far
  std::string marks;
  bool batchStarted = false;
  int rowCursor = 0;
};

Step Ticks(int n = 1) { return {Step::kTick, n, {}, {}, 0, 0}; }
Step CallEnd(int n = 1) { return {Step::kCallEnd, n, {}, {}, 0, 0}; }
Step Import(TextList numbers) { return {Step::kImport, 1, std::move(numbers), {}, 0, 0}; }
Step PhoneGone() { return {Step::kPhoneGone, 1, {}, {}, 0, 0}; }
Step PhoneBack() { return {Step::kPhoneBack, 1, {}, {}, 0, 0}; }
// The connection that took the latest dial closed before the phone said a word.
Step DialLost() { return {Step::kDialLost, 1, {}, {}, 0, 0}; }
Step Check(TextList sent, std::string marks, bool batchStarted, int rowCursor) {
  return {Step::kCheck, 1, std::move(sent), std::move(marks), batchStarted, rowCursor};
}

struct Scenario {
  const char* name;
  TextList rows;  // in the list before anything else
  std::vector<Step> steps;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class BatchDialerScenarioTest : public testing::TestWithParam<Scenario> {};

TEST_P(BatchDialerScenarioTest, Runs) {
  const Scenario& s = GetParam();
  Rig rig;
  rig.list.Import(s.rows);
  int checkNo = 0;
  for (const Step& step : s.steps) {
    switch (step.kind) {
      case Step::kTick:
        for (int i = 0; i < step.times; ++i) rig.Tick();
        break;
      case Step::kCallEnd:
        rig.callEnds += step.times;
        break;
      case Step::kImport:
        rig.list.Import(step.numbers);
        break;
      case Step::kPhoneGone:
        rig.phone.connected = false;
        break;
      case Step::kPhoneBack:
        rig.phone.connected = true;
        break;
      case Step::kDialLost:
        rig.dialer.RedialLatest();
        break;
      case Step::kCheck:
        ++checkNo;
        EXPECT_EQ(rig.phone.sent, step.numbers) << "check " << checkNo;
        EXPECT_EQ(rig.list.Marks(), step.marks) << "check " << checkNo;
        EXPECT_EQ(rig.dialer.BatchStarted(), step.batchStarted) << "check " << checkNo;
        EXPECT_EQ(rig.dialer.RowCursor(), step.rowCursor) << "check " << checkNo;
        break;
    }
  }
}

// A number whose bytes are no valid GBK goes out byte for byte.
const Text kOddNumber = "13\x81\xFF\x80";

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchDialerScenarioTest,
    testing::Values(
        Scenario{"TypicalRunThreeCalls",
                 {"111", kOddNumber, "333"},
                 {Ticks(), Check({"111"}, "...", 1, 0), Ticks(3), Check({"111"}, "...", 1, 0),
                  CallEnd(), Ticks(), Check({"111", kOddNumber}, "x..", 1, 1), CallEnd(), Ticks(),
                  Check({"111", kOddNumber, "333"}, "xx.", 1, 2), CallEnd(), Ticks(5),
                  Check({"111", kOddNumber, "333"}, "xxx", 1, 3)}},
        Scenario{"OneCallEndThenSilentTicksAdvancesOnce",
                 {"111", "222", "333", "444"},
                 {Ticks(), CallEnd(), Ticks(10), Check({"111", "222"}, "x...", 1, 1)}},
        // Covers an outgoing call hung up with no in-call report: the tracker
        // counts no call end, and a count that does not move dials nothing.
        Scenario{"NoCallEndNoAdvance", {"111", "222"}, {Ticks(20), Check({"111"}, "..", 1, 0)}},
        Scenario{"CallEndsPiledUpAdvanceOnce",
                 {"111", "222", "333"},
                 {Ticks(), CallEnd(5), Ticks(3), Check({"111", "222"}, "x..", 1, 1)}},
        Scenario{"CallEndsBeforeFirstDialDoNotCount",
                 {"111", "222"},
                 {CallEnd(2), Ticks(3), Check({"111"}, "..", 1, 0)}},
        Scenario{
            "NoPhoneAtFirstTickRowZeroDialledLater",
            {"111", "222"},
            {PhoneGone(), Ticks(4), Check({}, "..", 0, 0), CallEnd(), Ticks(2),
             Check({}, "..", 0, 0), PhoneBack(), Ticks(), Check({"111"}, "..", 1, 0), Ticks(3),
             Check({"111"}, "..", 1, 0), CallEnd(), Ticks(), Check({"111", "222"}, "x.", 1, 1)}},
        Scenario{
            "EmptyListAtStartRowsImportedLater",
            {},
            {Ticks(3), Check({}, "", 0, 0), CallEnd(), Ticks(), Import({"111", "222"}),
             Check({}, "..", 0, 0), Ticks(), Check({"111"}, "..", 1, 0), Ticks(2),
             Check({"111"}, "..", 1, 0), CallEnd(), Ticks(), Check({"111", "222"}, "x.", 1, 1)}},
        Scenario{"EndOfListThenMoreRowsImported",
                 {"111"},
                 {Ticks(), CallEnd(), Ticks(4), Check({"111"}, "x", 1, 1),
                  // A test call while nothing is awaited moves nothing.
                  CallEnd(), Ticks(2), Check({"111"}, "x", 1, 1), Import({"222", "333"}), Ticks(),
                  Check({"111", "222"}, "x..", 1, 1), Ticks(3), Check({"111", "222"}, "x..", 1, 1),
                  CallEnd(), Ticks(), Check({"111", "222", "333"}, "xx.", 1, 2)}},
        Scenario{"RowsAppendedWhileRunningReachedInOrder",
                 {"111", "222"},
                 {Ticks(), Import({"333"}), CallEnd(), Ticks(), Import({"444"}), CallEnd(), Ticks(),
                  CallEnd(), Ticks(), Check({"111", "222", "333", "444"}, "xxx.", 1, 3)}},
        Scenario{"PhoneGoneAfterCallEndContinuesAtNextRow",
                 {"111", "222", "333"},
                 {Ticks(), CallEnd(), PhoneGone(), Ticks(5), Check({"111"}, "x..", 1, 1), CallEnd(),
                  Ticks(2), Check({"111"}, "x..", 1, 1), PhoneBack(), Ticks(),
                  Check({"111", "222"}, "x..", 1, 1), Ticks(3), Check({"111", "222"}, "x..", 1, 1),
                  CallEnd(), Ticks(), Check({"111", "222", "333"}, "xx.", 1, 2)}},
        Scenario{"PhoneGoneDuringCallNothingRedialledOnReturn",
                 {"111", "222"},
                 {Ticks(), PhoneGone(), Ticks(5), PhoneBack(), Ticks(5), Check({"111"}, "..", 1, 0),
                  CallEnd(), Ticks(), Check({"111", "222"}, "x.", 1, 1)}},
        // Pausing is simply no ticks: what happened meanwhile counts once.
        Scenario{"StopAndResumeRedialsNothing",
                 {"111", "222", "333"},
                 {Ticks(), CallEnd(), Ticks(), Check({"111", "222"}, "x..", 1, 1), CallEnd(),
                  Ticks(4), Check({"111", "222", "333"}, "xx.", 1, 2)}},
        // The first end is a test call's, made while row 0 was awaited.
        Scenario{"TestDialCallEndCountsLikeAnyCall",
                 {"111", "222", "333"},
                 {Ticks(), CallEnd(), Ticks(3), Check({"111", "222"}, "x..", 1, 1), CallEnd(),
                  Ticks(3), Check({"111", "222", "333"}, "xx.", 1, 2)}},
        // Blank rows: empty, spaces, tabs. Passed over on the same tick, never
        // dialled and never marked.
        Scenario{"BlankRowsPassedOverOnTheSameTick",
                 {"", " ", "111", "\t", " \t ", "222", ""},
                 {Ticks(), Check({"111"}, ".......", 1, 2), CallEnd(), Ticks(),
                  Check({"111", "222"}, "..x....", 1, 5), CallEnd(), Ticks(),
                  Check({"111", "222"}, "..x..x.", 1, 7), Import({"", "333"}), Ticks(),
                  Check({"111", "222", "333"}, "..x..x...", 1, 8)}},
        Scenario{"OnlyBlankRowsDialNothing",
                 {"", "  ", "\t"},
                 {Ticks(5), Check({}, "...", 0, 3), Import({"111"}), Ticks(),
                  Check({"111"}, "....", 1, 3)}},
        // A number with a space inside or around it is still a number.
        Scenario{"NumberWithSpacesIsDialled",
                 {" 111", "2 2"},
                 {Ticks(), CallEnd(), Ticks(), Check({" 111", "2 2"}, "x.", 1, 1)}},
        // A dial that went into a connection that then died is owed again and
        // goes out once more; an answered one never does.
        Scenario{"LostDialSentAgain",
                 {"111", "222", "333"},
                 {Ticks(), CallEnd(), Ticks(), Check({"111", "222"}, "x..", 1, 1), DialLost(),
                  Ticks(), Check({"111", "222", "222"}, "x..", 1, 1), Ticks(3),
                  Check({"111", "222", "222"}, "x..", 1, 1), CallEnd(), Ticks(),
                  Check({"111", "222", "222", "333"}, "xx.", 1, 2)}},
        Scenario{"LostFirstDialSentAgainWhenAPhoneTakesIt",
                 {"111", "222"},
                 {Ticks(), DialLost(), PhoneGone(), Ticks(3), Check({"111"}, "..", 1, 0),
                  PhoneBack(), Ticks(), Check({"111", "111"}, "..", 1, 0)}},
        Scenario{
            "LostBeforeAnyDialChangesNothing",
            {"111"},
            {DialLost(), Ticks(), Check({"111"}, ".", 1, 0), Ticks(), Check({"111"}, ".", 1, 0)}}),
    [](const testing::TestParamInfo<Scenario>& p) { return p.param.name; });

TEST(BatchDialerTest, SendThatRunsATickWithinDialsOnce) {
  Rig rig;
  rig.list.Import({"111", "222", "333"});
  rig.Tick();
  rig.callEnds = 1;
  TextList sent;
  bool reentered = false;
  BatchDialer::Sender send;
  send = [&](std::string_view number) {
    sent.emplace_back(number);
    if (!reentered) {
      reentered = true;
      rig.dialer.Tick(rig.callEnds, rig.list, send);
    }
    return true;
  };
  rig.dialer.Tick(rig.callEnds, rig.list, send);
  EXPECT_EQ(sent, TextList{"222"});
  EXPECT_EQ(rig.dialer.RowCursor(), 1);
  EXPECT_EQ(rig.list.Marks(), "x..");
  // The guard is released: a later call end is still seen.
  rig.callEnds = 2;
  rig.dialer.Tick(rig.callEnds, rig.list, send);
  EXPECT_EQ(sent, (TextList{"222", "333"}));
}

// Where an earlier session left the batch, as the journal puts it back: the
// row owed its dial and, for a row whose call had ended, the row after it.
TEST(BatchDialerTest, PlacedAtARowDialsItFirst) {
  struct Case {
    const char* name;
    TextList rows;
    int place;
    TextList firstDial;  // after one tick
    Text secondDial;     // after "999" is imported and a call end
  };
  const Case cases[] = {
      {"RowWithANumber", {"111", "222", "333"}, 1, {"222"}, "333"},
      {"BlankRowsPassedOver", {"111", "", " ", "444"}, 1, {"444"}, "999"},
      {"EndOfTheList", {"111", "222"}, 2, {}, "999"},
      {"BeyondTheList", {"111"}, 5, {}, "999"},
      {"BeforeTheList", {"111"}, -3, {"111"}, "999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.list.Import(c.rows);
    rig.callEnds = 7;  // ends counted before the restore belong to no row
    rig.dialer.PlaceAt(c.place, rig.list);
    EXPECT_TRUE(rig.dialer.DialOwed());
    rig.Tick();
    EXPECT_EQ(rig.phone.sent, c.firstDial);
    EXPECT_EQ(rig.list.Marks(), std::string(c.rows.size(), '.'));
    EXPECT_FALSE(rig.dialer.CallEnded(rig.callEnds));
    // Rows imported after the end of a finished list are still reached.
    rig.list.Import({"999"});
    rig.callEnds += 1;
    rig.Tick();
    EXPECT_EQ(rig.phone.sent.back(), c.secondDial);
  }
}

TEST(BatchDialerTest, CallEndedTellsWhereTheBatchIs) {
  Rig rig;
  rig.list.Import({"111", "222"});
  EXPECT_FALSE(rig.dialer.CallEnded(rig.callEnds));
  rig.Tick();
  EXPECT_FALSE(rig.dialer.DialOwed());
  EXPECT_FALSE(rig.dialer.CallEnded(rig.callEnds));
  rig.callEnds = 1;
  EXPECT_TRUE(rig.dialer.CallEnded(rig.callEnds));
  EXPECT_EQ(rig.dialer.RowCursor(), 0);
  EXPECT_TRUE(rig.dialer.StartFrom(1, rig.callEnds, rig.list));
  EXPECT_EQ(rig.list.Marks(), "x.");
  EXPECT_TRUE(rig.dialer.DialOwed());
  EXPECT_FALSE(rig.dialer.CallEnded(rig.callEnds));
  EXPECT_FALSE(rig.dialer.StartFrom(1, rig.callEnds, rig.list));
}

// A choice made while a tick's send lets events run is the one that holds:
// the tick that was under way does not take it for dialled.
TEST(BatchDialerTest, RowChosenDuringASendIsDialledNext) {
  for (const bool owed : {true, false}) {
    SCOPED_TRACE(owed ? "first dial" : "dial after a call end");
    Rig rig;
    rig.list.Import({"111", "222", "333", "444"});
    if (!owed) {
      rig.Tick();
      rig.callEnds = 1;
    }
    bool chosen = false;
    BatchDialer::Sender send = [&](std::string_view number) {
      if (!chosen) {
        chosen = true;
        EXPECT_TRUE(rig.dialer.StartFrom(3, rig.callEnds, rig.list));
      }
      return rig.phone.Send(number);
    };
    rig.dialer.Tick(rig.callEnds, rig.list, send);
    EXPECT_EQ(rig.dialer.RowCursor(), 3);
    EXPECT_TRUE(rig.dialer.DialOwed());
    rig.dialer.Tick(rig.callEnds, rig.list, send);
    EXPECT_EQ(rig.phone.sent.back(), "444");
    EXPECT_FALSE(rig.dialer.DialOwed());
  }
}

}  // namespace batch_dialer_test
}  // namespace dialer
