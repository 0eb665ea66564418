// 从此号码开始拨号 and the list following the batch, driven through the
// program event by event as a front end drives it, with a front end that
// records what it is asked to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/fake_front_end.h"
#include "common/temp_dir.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace start_from_row_test {

using test::FakeFrontEnd;

struct Rig {
  FakeFrontEnd front;
  DialerProgram program{front};
  test::TempDir dir;
  int files = 0;
};

using Step = std::function<void(Rig&)>;

// "1000" to "1000 + n - 1", a line each.
std::string Numbers(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += std::to_string(1000 + i) + "\r\n";
  return bytes;
}

std::string BlankLines(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += "\r\n";
  return bytes;
}

const std::string kFive = "111\r\n222\r\n333\r\n444\r\n555";

// Events.
Step Enter(std::string client) {
  return [client](Rig& rig) {
    rig.front.Accept(client);
    rig.program.Handle(events::ClientEntered{client});
  };
}
Step Leave(std::string client) {
  return [client](Rig& rig) {
    rig.front.Refuse(client);
    rig.program.Handle(events::ClientLeft{client});
  };
}
Step Data(std::string bytes, std::string client = "A") {
  return [client, bytes](Rig& rig) { rig.program.Handle(events::DataArrived{client, bytes}); };
}
// One whole call: dialling, in call, hung up.
Step Call() { return Data("BCDH;ZZTH;DHGD;"); }
// Ticks of 时钟1, which come only while it runs.
Step Ticks(int n = 1) {
  return [n](Rig& rig) {
    for (int i = 0; i < n; ++i)
      if (rig.front.timerPeriod > 0) rig.program.Handle(events::Tick{});
  };
}
Step Start() {
  return [](Rig& rig) { rig.program.Handle(events::StartClicked{}); };
}
Step Stop() {
  return [](Rig& rig) { rig.program.Handle(events::StopClicked{}); };
}
Step Import(std::string bytes) {
  return [bytes](Rig& rig) {
    rig.program.Handle(events::NumberFileChosen{rig.dir.Write(std::to_string(++rig.files) + ".txt", bytes)});
  };
}
Step Choose(int row) {
  return [row](Rig& rig) { rig.program.Handle(events::MenuChosen{MenuCommand::StartHere, row}); };
}
// The user scrolls the list so that this row is the top one in view.
Step ScrollTo(int row) {
  return [row](Rig& rig) { rig.front.firstVisibleRow = row; };
}

// Checks.
Step ExpectDials(std::string client, TextList numbers) {
  return [client, numbers](Rig& rig) {
    TextList dialled;
    for (const Text& bytes : rig.front.sentTo[client]) {
      EXPECT_EQ(bytes.substr(0, texts::kDialPrefix.size()), texts::kDialPrefix);
      dialled.push_back(bytes.substr(texts::kDialPrefix.size()));
    }
    EXPECT_EQ(dialled, numbers) << client;
  };
}
Step ExpectDials(TextList numbers) { return ExpectDials("A", std::move(numbers)); }
// A character per row: 'x' for "OK", '.' for nothing.
Step ExpectMarks(std::string marks) {
  return [marks](Rig& rig) {
    std::string actual;
    for (int row = 0; row < rig.program.Rows().RowCount(); ++row) {
      const Text status = rig.program.Rows().CellText(row, StatusColumn);
      actual += status == texts::kRowDone ? 'x' : status.empty() ? '.' : '?';
    }
    EXPECT_EQ(actual, marks);
  };
}
Step ExpectShown(std::vector<int> rows) {
  return [rows](Rig& rig) { EXPECT_EQ(rig.front.shownRows, rows); };
}
Step ExpectNoRedial() {
  return [](Rig& rig) {
    for (const std::string& line : rig.front.diagnostics)
      EXPECT_EQ(line.find("owed again"), std::string::npos) << line;
  };
}

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class StartFromRowTest : public testing::TestWithParam<Scenario> {};

TEST_P(StartFromRowTest, Runs) {
  Rig rig;
  int index = 0;
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    step(rig);
  }
}

std::string ScenarioName(const testing::TestParamInfo<Scenario>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Choices, StartFromRowTest,
    testing::Values(
        // Row 1 waited on is given up: no "OK" for it, row 2 is never dialled,
        // and the rows below the chosen one follow in order.
        Scenario{"RunningNextTickDialsTheChosenRow",
                 {Enter("A"),
                  Import(kFive),
                  Start(),
                  Ticks(),
                  Call(),
                  Ticks(),
                  ExpectDials({"111", "222"}),
                  ExpectMarks("x...."),
                  Choose(3),
                  ExpectDials({"111", "222"}),
                  Ticks(),
                  ExpectDials({"111", "222", "444"}),
                  Ticks(3),
                  ExpectDials({"111", "222", "444"}),
                  ExpectMarks("x...."),
                  Call(),
                  Ticks(),
                  ExpectDials({"111", "222", "444", "555"}),
                  ExpectMarks("x..x."),
                  Call(),
                  Ticks(),
                  ExpectMarks("x..xx")}},
        // The phone reported a call that never came to "in call": no call end
        // will ever come for it.
        Scenario{"CallThatNeverEndsLeftBehind",
                 {Enter("A"), Import("111\r\n222\r\n333"), Start(), Ticks(), Data("BCDH;DHGD;"),
                  Ticks(5), ExpectDials({"111"}), Choose(1), Ticks(), ExpectDials({"111", "222"}),
                  ExpectMarks("..."), Call(), Ticks(), ExpectDials({"111", "222", "333"}),
                  ExpectMarks(".x.")}},
        Scenario{"RowWaitedOnChosenIsDialledAgain",
                 {Enter("A"), Import("111\r\n222"), Start(), Ticks(), Data("BCDH;ZZTH;"), Choose(0),
                  Choose(0), Ticks(2), ExpectDials({"111", "111"}), Call(), Ticks(),
                  ExpectDials({"111", "111", "222"}), ExpectMarks("x.")}},
        Scenario{"PausedNextStartDialsTheChosenRow",
                 {Enter("A"), Import(kFive), Start(), Ticks(), Call(), Ticks(), Stop(), Choose(3),
                  Ticks(3), ExpectDials({"111", "222"}), Start(), Ticks(),
                  ExpectDials({"111", "222", "444"}), ExpectMarks("x....")}},
        Scenario{"NeverStartedFirstTickDialsTheChosenRow",
                 {Enter("A"), Import(kFive), Choose(2), ExpectDials({}), Start(), Ticks(),
                  ExpectDials({"333"}), Call(), Ticks(), ExpectDials({"333", "444"}),
                  ExpectMarks("..x..")}},
        Scenario{"BlankRowChosenMeansTheNextNumber",
                 {Enter("A"), Import("111\r\n222\r\n\r\n \t\r\n333\r\n444"), Start(), Ticks(),
                  Choose(2), Ticks(), ExpectDials({"111", "333"}), Call(), Ticks(),
                  ExpectDials({"111", "333", "444"}), ExpectMarks("....x.")}},
        Scenario{"OnlyBlankRowsFromTheChosenOneChangeNothing",
                 {Enter("A"), Import("111\r\n222\r\n\r\n\t"), Start(), Ticks(), Choose(2),
                  Choose(3), Ticks(), ExpectDials({"111"}), Call(), Ticks(),
                  ExpectDials({"111", "222"}), ExpectMarks("x...")}},
        Scenario{"NoRowOrBelowTheLastChangesNothing",
                 {Enter("A"), Import("111\r\n222"), Choose(-1), Choose(2), Choose(99), Start(),
                  Ticks(), ExpectDials({"111"}), Choose(-1), Choose(2), Call(), Ticks(),
                  ExpectDials({"111", "222"}), ExpectMarks("x.")}},
        // The call given up on hangs up after the choice: that end is not the
        // chosen row's, so the batch does not move past it.
        Scenario{
            "LateHangUpOfTheAbandonedCallWhileRunning",
            {Enter("A"), Import(kFive), Start(), Ticks(), Data("BCDH;ZZTH;"), Choose(2),
             Data("DHGD;"), Ticks(), Ticks(3), ExpectDials({"111", "333"}), ExpectMarks("....."),
             Call(), Ticks(), ExpectDials({"111", "333", "444"}), ExpectMarks("..x..")}},
        Scenario{
            "LateHangUpOfTheAbandonedCallWhilePaused",
            {Enter("A"), Import(kFive), Start(), Ticks(), Data("BCDH;ZZTH;"), Stop(), Choose(2),
             Data("DHGD;"), Start(), Ticks(4), ExpectDials({"111", "333"}), ExpectMarks(".....")}},
        // The call had ended before the choice; only the tick that marks it
        // had not come. Its end moves the batch no further than the chosen row.
        Scenario{"CallEndedBeforeTheChoiceMarksItsRowOnly",
                 {Enter("A"), Import(kFive), Start(), Ticks(), Call(), Choose(3), Ticks(3),
                  ExpectDials({"111", "444"}), ExpectMarks("x...."), Call(), Ticks(),
                  ExpectDials({"111", "444", "555"}), ExpectMarks("x..x.")}},
        // The phone came back on a new connection while its old one still
        // held the dial given up on; that one closing sends nothing again.
        // A dial of the chosen row lost the same way goes out once more.
        Scenario{
            "AbandonedDialNotSentAgainButTheNewOneIs",
            {Enter("old"), Import(kFive), Start(), Ticks(), ExpectDials("old", {"111"}), Choose(2),
             Enter("new"), Leave("old"), ExpectNoRedial(), Ticks(), ExpectDials("new", {"333"}),
             Choose(4), Enter("newer"), Ticks(), ExpectDials("newer", {"555"}), Enter("newest"),
             Leave("newer"), Ticks(), ExpectDials("newest", {"555"})}}),
    ScenarioName);

// A view of ten rows, the top one first.
INSTANTIATE_TEST_SUITE_P(
    ListFollowsTheBatch, StartFromRowTest,
    testing::Values(Scenario{"ScrollsWithTheDialsWhileWatched",
                             {Enter("A"), Import(Numbers(30)), Start(), Ticks(), Call(), Ticks(),
                              Call(), Ticks(), ExpectShown({0, 1, 2}), ScrollTo(2), Call(), Ticks(),
                              Call(), Ticks(), ExpectShown({0, 1, 2, 3, 4})}},
                    // The user scrolled down to work elsewhere: the batch goes on unseen
                    // until they scroll its row back into view.
                    Scenario{"UserWhoScrolledAwayIsNotPulledBack",
                             {Enter("A"), Import(Numbers(30)), Start(), Ticks(), ScrollTo(20),
                              Call(), Ticks(), Call(), Ticks(), ExpectShown({0}), ScrollTo(0),
                              Call(), Ticks(), ExpectShown({0, 3})}},
                    Scenario{"FirstDialShownOnlyWithTheTopInView",
                             {Enter("A"), Import(Numbers(30)), ScrollTo(15), Start(), Ticks(),
                              ExpectShown({})}},
                    // Blank rows between the last dial and the next number do not hide it.
                    Scenario{"NextNumberPastBlankRowsShownFromAfar",
                             {Enter("A"), Import("111\r\n" + BlankLines(40) + "222"), Start(),
                              Ticks(), Call(), Ticks(), ExpectShown({0, 41})}},
                    Scenario{"ChosenRowIsFollowedFromWhereItWasChosen",
                             {Enter("A"), Import(Numbers(30)), Start(), Ticks(), ScrollTo(20),
                              Choose(25), Ticks(), ExpectShown({0, 25}), Call(), Ticks(),
                              ExpectShown({0, 25, 26})}},
                    // A test dial is the user's own: the list stays where it is.
                    Scenario{"TestDialShowsNothing",
                             {Enter("A"), Import(Numbers(30)),
                              [](Rig& rig) { rig.program.Handle(events::TestDialClicked{"123"}); },
                              ExpectDials({"123"}), ExpectShown({})}}),
    ScenarioName);

}  // namespace start_from_row_test
}  // namespace dialer
