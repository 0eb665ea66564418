// Outcome labels typed during calls, the pass of 重拨此标注的号码 and the rows
// every pass leaves alone (blank, 重复, 免打扰), driven through the program
// event by event as a front end drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/event_script.h"
#include "core/program/dialer_program.h"

namespace dialer {
namespace redial_pass_test {

using namespace test;

class RedialPassTest : public testing::TestWithParam<Scenario> {};

TEST_P(RedialPassTest, Runs) {
  ScriptRig rig;
  RunScript(rig, GetParam().steps);
}

const std::string kFive = "111\r\n222\r\n333\r\n444\r\n555";

// The batch over kFive with labels typed during the calls: 3 on 111 and 333,
// 1 on 222; the batch ends at the end of the list.
std::vector<Step> LabelledBatch() {
  return {Enter("A"),
          Import(kFive),
          Start(),
          Ticks(),
          Key(0, '3'),
          Call(),
          Ticks(),
          Key(1, '1'),
          Call(),
          Ticks(),
          Key(2, '3'),
          Call(),
          Ticks(),
          Call(),
          Ticks(),
          Call(),
          Ticks(3),
          ExpectLabels("313.."),
          ExpectMarks("xxxxx"),
          ExpectDials({"111", "222", "333", "444", "555"})};
}

INSTANTIATE_TEST_SUITE_P(
    Passes, RedialPassTest,
    testing::Values(
        // Each row of the pass loses its label when dialled and is done again
        // when its call ends; at its end the batch stands at the end of the
        // list, and a row imported later is dialled as after the list's own pass.
        Scenario{"RunningPassOverUnanswered",
                 Then(LabelledBatch(),
                      {Redial(2), ExpectPass(true), Ticks(), ExpectLabels(".13.."),
                       ExpectDials({"111", "222", "333", "444", "555", "111"}), Key(0, '4'), Call(),
                       Ticks(), ExpectLabels("41..."),
                       ExpectDials({"111", "222", "333", "444", "555", "111", "333"}), Call(),
                       Ticks(3), ExpectPass(false), ExpectMarks("xxxxx"),
                       ExpectDials({"111", "222", "333", "444", "555", "111", "333"}),
                       ExpectDialCounts({2, 1, 2, 1, 1}), Import("666"), Ticks(),
                       ExpectDials({"111", "222", "333", "444", "555", "111", "333", "666"})})},
        // The caller gives the row of the call under way the same label again:
        // the pass does not come back to it.
        Scenario{"SameLabelAgainDuringItsCall",
                 Then(LabelledBatch(),
                      {Redial(0), Ticks(), Key(0, '3'), Call(), Ticks(), Key(2, '3'), Call(),
                       Ticks(3), ExpectLabels("313.."), ExpectPass(false),
                       ExpectDials({"111", "222", "333", "444", "555", "111", "333"})})},
        Scenario{"PausedOrNeverStartedNextStartBeginsThePass",
                 {Enter("A"),
                  Import(kFive),
                  Key(1, '7'),
                  Key(3, '7'),
                  Redial(3),
                  Ticks(3),
                  ExpectDials({}),
                  Start(),
                  Ticks(),
                  ExpectDials({"222"}),
                  Stop(),
                  Call(),
                  Ticks(2),
                  ExpectDials({"222"}),
                  Start(),
                  Ticks(),
                  ExpectDials({"222", "444"}),
                  Call(),
                  Ticks(2),
                  ExpectDials({"222", "444"}),
                  ExpectMarks(".x.x."),
                  ExpectPass(false)}},
        // The call waited on when the pass was chosen is given up, as for
        // 从此号码开始拨号, and its call end never moves the pass on.
        Scenario{"CallEndAfterThePassWasChosen",
                 {Enter("A"),
                  Import(kFive),
                  Key(0, '3'),
                  Key(4, '3'),
                  Start(),
                  Ticks(),
                  Call(),
                  Ticks(),
                  Data("A", "BCDH;ZZTH;"),
                  Redial(4),
                  Data("A", "DHGD;"),
                  Ticks(),
                  ExpectDials({"111", "222", "111"}),
                  ExpectMarks("x...."),
                  Call(),
                  Ticks(),
                  ExpectDials({"111", "222", "111", "555"}),
                  ExpectMarks("x...."),
                  Call(),
                  Ticks(),
                  ExpectMarks("x...x")}},
        // A call end that came before the choice still finishes its row.
        Scenario{"CallEndBeforeThePassWasChosen",
                 {Enter("A"), Import(kFive), Key(0, '3'), Start(), Ticks(), Call(), Redial(0),
                  Ticks(), ExpectMarks("x...."), ExpectDials({"111", "111"})}},
        Scenario{"BlankRepeatedAndDoNotCallRowsArePassedOver",
                 {Enter("A"),
                  Import("111\r\n\r\n222\r\n333\r\n111\r\n444"),
                  ExpectMarks("....r."),
                  DoNotCall(3),
                  ExpectMarks("...nr."),
                  Key(0, '3'),
                  Key(1, '3'),
                  Key(2, '3'),
                  Key(3, '3'),
                  Key(4, '3'),
                  Key(5, '3'),
                  Redial(1),
                  Start(),
                  Ticks(),
                  Call(),
                  Ticks(),
                  Call(),
                  Ticks(),
                  Call(),
                  Ticks(3),
                  ExpectDials({"111", "222", "444"}),
                  ExpectLabels(".3.33."),
                  ExpectMarks("x.xnrx")}},
        Scenario{"TheListsOwnPassSkipsThemToo",
                 {Enter("A"), Import("111\r\n+86 111\r\n222\r\n1-1-1"), ExpectMarks("...r"),
                  DoNotCall(2), Start(), Ticks(), Call(), Ticks(), Call(), Ticks(3),
                  ExpectDials({"111", "+86 111"}), ExpectMarks("xxnr")}},
        Scenario{"NoLabelOrNoRowDoesNothing",
                 {Enter("A"), Import(kFive), Start(), Ticks(), Redial(1), Redial(-1), Redial(9),
                  Call(), Ticks(), ExpectDials({"111", "222"}), ExpectPass(false)}},
        // Only a 免打扰 row has the label: there is no pass to make.
        Scenario{"LabelOnlyOnRowsNotDialled",
                 {Enter("A"), Import(kFive), Key(2, '5'), DoNotCall(2), Redial(2), Start(), Ticks(),
                  ExpectDials({"111"}), ExpectPass(false)}},
        // The pass's dial lost with its connection goes out again, though the
        // dial cleared the row's label.
        Scenario{"LostDialOfThePassIsSentAgain",
                 {Enter("A"), Import(kFive), Key(2, '2'), Key(3, '2'), Redial(2), Start(), Ticks(),
                  ExpectLabels("...2."), Leave("A"), Enter("B"), Ticks(), ExpectDials("B", {"333"}),
                  Call("B"), Ticks(), ExpectDials("B", {"333", "444"}),
                  ExpectDialCounts({0, 0, 2, 1, 0})}},
        Scenario{"StartHereEndsThePass",
                 {Enter("A"), Import(kFive), Key(0, '6'), Key(4, '6'), Redial(0), Start(), Ticks(),
                  StartHere(1), ExpectPass(false), Ticks(), Call(), Ticks(), Call(), Ticks(),
                  ExpectDials({"111", "222", "333", "444"}), ExpectLabels("....6")}},
        Scenario{"KeysWriteAndClearTheSelectedRow",
                 {Import("111\r\n222"), Key(0, '9'), Key(1, '1'), Key(1, '0'), Key(0, 'a'),
                  Key(-1, '1'), Key(7, '1'), ExpectLabels("9.")}}),
    ScenarioName);

}  // namespace redial_pass_test
}  // namespace dialer
