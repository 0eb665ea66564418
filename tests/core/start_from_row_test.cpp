// 从此号码开始拨号 and the list following the batch, driven through the
// program event by event as a front end drives it, with a front end that
// records what it is asked to do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/event_script.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace start_from_row_test {

using namespace test;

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

// No dial was owed again when a connection closed.
Step ExpectNoRedial() {
  return [](ScriptRig& rig) {
    for (const std::string& line : rig.front.diagnostics)
      EXPECT_EQ(line.find("owed again"), std::string::npos) << line;
  };
}

class StartFromRowTest : public testing::TestWithParam<Scenario> {};

TEST_P(StartFromRowTest, Runs) {
  ScriptRig rig;
  RunScript(rig, GetParam().steps);
}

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
                  StartHere(3),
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
                 {Enter("A"), Import("111\r\n222\r\n333"), Start(), Ticks(),
                  Data("A", "BCDH;DHGD;"), Ticks(5), ExpectDials({"111"}), StartHere(1), Ticks(),
                  ExpectDials({"111", "222"}), ExpectMarks("..."), Call(), Ticks(),
                  ExpectDials({"111", "222", "333"}), ExpectMarks(".x.")}},
        Scenario{"RowWaitedOnChosenIsDialledAgain",
                 {Enter("A"), Import("111\r\n222"), Start(), Ticks(), Data("A", "BCDH;ZZTH;"),
                  StartHere(0), StartHere(0), Ticks(2), ExpectDials({"111", "111"}), Call(),
                  Ticks(), ExpectDials({"111", "111", "222"}), ExpectMarks("x.")}},
        Scenario{"PausedNextStartDialsTheChosenRow",
                 {Enter("A"), Import(kFive), Start(), Ticks(), Call(), Ticks(), Stop(),
                  StartHere(3), Ticks(3), ExpectDials({"111", "222"}), Start(), Ticks(),
                  ExpectDials({"111", "222", "444"}), ExpectMarks("x....")}},
        Scenario{"NeverStartedFirstTickDialsTheChosenRow",
                 {Enter("A"), Import(kFive), StartHere(2), ExpectDials({}), Start(), Ticks(),
                  ExpectDials({"333"}), Call(), Ticks(), ExpectDials({"333", "444"}),
                  ExpectMarks("..x..")}},
        Scenario{"BlankRowChosenMeansTheNextNumber",
                 {Enter("A"), Import("111\r\n222\r\n\r\n \t\r\n333\r\n444"), Start(), Ticks(),
                  StartHere(2), Ticks(), ExpectDials({"111", "333"}), Call(), Ticks(),
                  ExpectDials({"111", "333", "444"}), ExpectMarks("....x.")}},
        Scenario{"OnlyBlankRowsFromTheChosenOneChangeNothing",
                 {Enter("A"), Import("111\r\n222\r\n\r\n\t"), Start(), Ticks(), StartHere(2),
                  StartHere(3), Ticks(), ExpectDials({"111"}), Call(), Ticks(),
                  ExpectDials({"111", "222"}), ExpectMarks("x...")}},
        Scenario{"NoRowOrBelowTheLastChangesNothing",
                 {Enter("A"), Import("111\r\n222"), StartHere(-1), StartHere(2), StartHere(99),
                  Start(), Ticks(), ExpectDials({"111"}), StartHere(-1), StartHere(2), Call(),
                  Ticks(), ExpectDials({"111", "222"}), ExpectMarks("x.")}},
        // The call given up on hangs up after the choice: that end is not the
        // chosen row's, so the batch does not move past it.
        Scenario{"LateHangUpOfTheAbandonedCallWhileRunning",
                 {Enter("A"), Import(kFive), Start(), Ticks(), Data("A", "BCDH;ZZTH;"),
                  StartHere(2), Data("A", "DHGD;"), Ticks(), Ticks(3), ExpectDials({"111", "333"}),
                  ExpectMarks("....."), Call(), Ticks(), ExpectDials({"111", "333", "444"}),
                  ExpectMarks("..x..")}},
        Scenario{"LateHangUpOfTheAbandonedCallWhilePaused",
                 {Enter("A"), Import(kFive), Start(), Ticks(), Data("A", "BCDH;ZZTH;"), Stop(),
                  StartHere(2), Data("A", "DHGD;"), Start(), Ticks(4), ExpectDials({"111", "333"}),
                  ExpectMarks(".....")}},
        // The call had ended before the choice; only the tick that marks it
        // had not come. Its end moves the batch no further than the chosen row.
        Scenario{"CallEndedBeforeTheChoiceMarksItsRowOnly",
                 {Enter("A"), Import(kFive), Start(), Ticks(), Call(), StartHere(3), Ticks(3),
                  ExpectDials({"111", "444"}), ExpectMarks("x...."), Call(), Ticks(),
                  ExpectDials({"111", "444", "555"}), ExpectMarks("x..x.")}},
        // The phone came back on a new connection while its old one still
        // held the dial given up on; that one closing sends nothing again.
        // A dial of the chosen row lost the same way goes out once more.
        Scenario{"AbandonedDialNotSentAgainButTheNewOneIs",
                 {Enter("old"), Import(kFive), Start(), Ticks(), ExpectDials("old", {"111"}),
                  StartHere(2), Enter("new"), Leave("old"), ExpectNoRedial(), Ticks(),
                  ExpectDials("new", {"333"}), StartHere(4), Enter("newer"), Ticks(),
                  ExpectDials("newer", {"555"}), Enter("newest"), Leave("newer"), Ticks(),
                  ExpectDials("newest", {"555"})}}),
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
                              StartHere(25), Ticks(), ExpectShown({0, 25}), Call(), Ticks(),
                              ExpectShown({0, 25, 26})}},
                    // A test dial is the user's own: the list stays where it is.
                    Scenario{"TestDialShowsNothing",
                             {Enter("A"), Import(Numbers(30)), TestDial("123"),
                              ExpectDials({"123"}), ExpectShown({})}}),
    ScenarioName);

}  // namespace start_from_row_test
}  // namespace dialer
