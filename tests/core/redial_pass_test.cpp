// Outcome labels typed during calls, the pass of 重拨此标注的号码 and the rows
// every pass leaves alone (blank, 重复, 免打扰), driven through the program
// event by event as a front end drives it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/fake_front_end.h"
#include "common/recording_journal.h"
#include "common/temp_dir.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace redial_pass_test {

struct Rig {
  test::TempDir dir;
  test::FakeFrontEnd front;
  DialerProgram program{front};
  int files = 0;
  Rig() { front.dataFolder = dir.Path(); }
};

using Step = std::function<void(Rig&)>;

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
Step Call(std::string client = "A") { return Data("BCDH;ZZTH;DHGD;", client); }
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
// One file; the box about repeats, if any, gets `answer`.
Step Import(std::string bytes, MessageResult answer = MessageResult::Ok) {
  return [bytes, answer](Rig& rig) {
    rig.front.answer = answer;
    rig.program.Handle(events::NumberFileChosen{rig.dir.Write(std::to_string(++rig.files) + ".txt", bytes)});
  };
}
Step Key(int row, char key) {
  return [row, key](Rig& rig) { rig.program.Handle(events::ListKey{key, row}); };
}
Step Redial(int row) {
  return [row](Rig& rig) { rig.program.Handle(events::MenuChosen{MenuCommand::RedialLabel, row}); };
}
Step DoNotCall(int row) {
  return [row](Rig& rig) { rig.program.Handle(events::MenuChosen{MenuCommand::DoNotCall, row}); };
}
Step StartHere(int row) {
  return [row](Rig& rig) { rig.program.Handle(events::MenuChosen{MenuCommand::StartHere, row}); };
}

Step ExpectDials(TextList numbers, std::string client = "A") {
  return [numbers, client](Rig& rig) {
    TextList dialled;
    for (const Text& bytes : rig.front.sentTo[client])
      dialled.push_back(bytes.substr(texts::kDialPrefix.size()));
    EXPECT_EQ(dialled, numbers);
  };
}
// 状态 a character per row: 'x' "OK", 'r' 重复, 'n' 免打扰, '.' nothing.
Step ExpectStatus(std::string expected) {
  return [expected](Rig& rig) {
    std::string actual;
    for (int row = 0; row < rig.program.Rows().RowCount(); ++row) {
      const Text status = rig.program.Rows().CellText(row, StatusColumn);
      actual += status == texts::kRowDone        ? 'x'
                : status == texts::kRowRepeated  ? 'r'
                : status == texts::kRowDoNotCall ? 'n'
                : status.empty()                 ? '.'
                                                 : '?';
    }
    EXPECT_EQ(actual, expected);
  };
}
// 标注 a character per row: the key of its label, '.' for none.
Step ExpectLabels(std::string expected) {
  return [expected](Rig& rig) {
    std::string actual;
    for (int row = 0; row < rig.program.Rows().RowCount(); ++row) {
      const Text mark = rig.program.Rows().CellText(row, MarkColumn);
      char c = mark.empty() ? '.' : '?';
      for (int key = 1; key <= 9; ++key)
        if (mark == rig.program.Labels().Of(key)) c = static_cast<char>('0' + key);
      actual += c;
    }
    EXPECT_EQ(actual, expected);
  };
}
Step ExpectDialCounts(std::vector<int> counts) {
  return [counts](Rig& rig) {
    std::vector<int> actual;
    for (int row = 0; row < rig.program.Rows().RowCount(); ++row)
      actual.push_back(static_cast<int>(rig.program.Times().Of(row).dials));
    EXPECT_EQ(actual, counts);
  };
}
Step ExpectPass(bool inPass) {
  return [inPass](Rig& rig) { EXPECT_EQ(!rig.program.Pass().empty(), inPass); };
}

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class RedialPassTest : public testing::TestWithParam<Scenario> {};

TEST_P(RedialPassTest, Runs) {
  Rig rig;
  int index = 0;
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    step(rig);
  }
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
          ExpectStatus("xxxxx"),
          ExpectDials({"111", "222", "333", "444", "555"})};
}

std::vector<Step> Then(std::vector<Step> steps, const std::vector<Step>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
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
                       Ticks(3), ExpectPass(false), ExpectStatus("xxxxx"),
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
                  ExpectStatus(".x.x."),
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
                  Data("BCDH;ZZTH;"),
                  Redial(4),
                  Data("DHGD;"),
                  Ticks(),
                  ExpectDials({"111", "222", "111"}),
                  ExpectStatus("x...."),
                  Call(),
                  Ticks(),
                  ExpectDials({"111", "222", "111", "555"}),
                  ExpectStatus("x...."),
                  Call(),
                  Ticks(),
                  ExpectStatus("x...x")}},
        // A call end that came before the choice still finishes its row.
        Scenario{"CallEndBeforeThePassWasChosen",
                 {Enter("A"), Import(kFive), Key(0, '3'), Start(), Ticks(), Call(), Redial(0),
                  Ticks(), ExpectStatus("x...."), ExpectDials({"111", "111"})}},
        Scenario{"BlankRepeatedAndDoNotCallRowsArePassedOver",
                 {Enter("A"),
                  Import("111\r\n\r\n222\r\n333\r\n111\r\n444", MessageResult::Ok),
                  ExpectStatus("....r."),
                  DoNotCall(3),
                  ExpectStatus("...nr."),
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
                  ExpectStatus("x.xnrx")}},
        Scenario{"TheListsOwnPassSkipsThemToo",
                 {Enter("A"), Import("111\r\n+86 111\r\n222\r\n1-1-1", MessageResult::Ok),
                  ExpectStatus("...r"), DoNotCall(2), Start(), Ticks(), Call(), Ticks(), Call(),
                  Ticks(3), ExpectDials({"111", "+86 111"}), ExpectStatus("xxnr")}},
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
                  ExpectLabels("...2."), Leave("A"), Enter("B"), Ticks(), ExpectDials({"333"}, "B"),
                  Call("B"), Ticks(), ExpectDials({"333", "444"}, "B"),
                  ExpectDialCounts({0, 0, 2, 1, 0})}},
        Scenario{"StartHereEndsThePass",
                 {Enter("A"), Import(kFive), Key(0, '6'), Key(4, '6'), Redial(0), Start(), Ticks(),
                  StartHere(1), ExpectPass(false), Ticks(), Call(), Ticks(), Call(), Ticks(),
                  ExpectDials({"111", "222", "333", "444"}), ExpectLabels("....6")}},
        Scenario{"KeysWriteAndClearTheSelectedRow",
                 {Import("111\r\n222"), Key(0, '9'), Key(1, '1'), Key(1, '0'), Key(0, 'a'),
                  Key(-1, '1'), Key(7, '1'), ExpectLabels("9.")}}),
    [](const testing::TestParamInfo<Scenario>& p) { return std::string(p.param.name); });

}  // namespace redial_pass_test
}  // namespace dialer
