#include "core/dialing/batch_dialer.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <vector>

#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

// The number list as a plain vector of rows.
class VectorList : public NumberList {
 public:
  int AppendRow() override {
    rows_.emplace_back();
    return RowCount() - 1;
  }
  void SetCellText(int row, int column, std::string_view text) override {
    if (Exists(row, column)) rows_[static_cast<std::size_t>(row)][column] = Text(text);
  }
  Text CellText(int row, int column) const override {
    return Exists(row, column) ? rows_[static_cast<std::size_t>(row)][column] : Text();
  }
  int RowCount() const override { return static_cast<int>(rows_.size()); }

  void Import(const TextList& numbers) {
    for (const Text& number : numbers) SetCellText(AppendRow(), NumberColumn, number);
  }
  // One character per row: 'x' for "OK" in the status column, '.' for empty.
  std::string Marks() const {
    std::string marks;
    for (const auto& row : rows_) {
      if (row[StatusColumn] == texts::kRowDone) {
        marks += 'x';
      } else {
        marks += row[StatusColumn].empty() ? '.' : '?';
      }
    }
    return marks;
  }

 private:
  bool Exists(int row, int column) const {
    return row >= 0 && row < RowCount() && column >= 0 && column < kColumnCount;
  }
  std::vector<std::array<Text, kColumnCount>> rows_;
};

// What the dialer runs against: the program state, the list, the phone and
// the tracker's call-end count.
struct Rig {
  ProgramState state;
  VectorList list;
  BatchDialer dialer;
  long long callEnds = 0;
  bool phoneConnected = true;
  TextList sent;  // numbers a phone took, in order

  BatchDialer::Sender Sender() {
    return [this](std::string_view number) {
      // Every row in these tests has a number; an empty one means a dial for a
      // row that does not exist.
      EXPECT_FALSE(number.empty()) << "dial for a missing row";
      if (!phoneConnected) return false;
      sent.emplace_back(number);
      return true;
    };
  }
  void Tick() { dialer.Tick(state, callEnds, list, Sender()); }
};

struct Step {
  enum Kind { kTick, kCallEnd, kImport, kPhoneGone, kPhoneBack, kCheck } kind;
  int times = 1;
  TextList numbers;  // kImport: appended rows; kCheck: every number sent so far
  std::string marks;
  int batchStarted = 0;
  int rowCursor = 0;
};

Step Ticks(int n = 1) { return {Step::kTick, n, {}, {}, 0, 0}; }
Step CallEnd(int n = 1) { return {Step::kCallEnd, n, {}, {}, 0, 0}; }
Step Import(TextList numbers) { return {Step::kImport, 1, std::move(numbers), {}, 0, 0}; }
Step PhoneGone() { return {Step::kPhoneGone, 1, {}, {}, 0, 0}; }
Step PhoneBack() { return {Step::kPhoneBack, 1, {}, {}, 0, 0}; }
Step Check(TextList sent, std::string marks, int batchStarted, int rowCursor) {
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
        rig.phoneConnected = false;
        break;
      case Step::kPhoneBack:
        rig.phoneConnected = true;
        break;
      case Step::kCheck:
        ++checkNo;
        EXPECT_EQ(rig.sent, step.numbers) << "check " << checkNo;
        EXPECT_EQ(rig.list.Marks(), step.marks) << "check " << checkNo;
        EXPECT_EQ(rig.state.batchStarted, step.batchStarted) << "check " << checkNo;
        EXPECT_EQ(rig.state.rowCursor, step.rowCursor) << "check " << checkNo;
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
                  Ticks(3), Check({"111", "222", "333"}, "xx.", 1, 2)}}),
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
      rig.dialer.Tick(rig.state, rig.callEnds, rig.list, send);
    }
    return true;
  };
  rig.dialer.Tick(rig.state, rig.callEnds, rig.list, send);
  EXPECT_EQ(sent, TextList{"222"});
  EXPECT_EQ(rig.state.rowCursor, 1);
  EXPECT_EQ(rig.list.Marks(), "x..");
  // The guard is released: a later call end is still seen.
  rig.callEnds = 2;
  rig.dialer.Tick(rig.state, rig.callEnds, rig.list, send);
  EXPECT_EQ(sent, (TextList{"222", "333"}));
}

}  // namespace
}  // namespace dialer
