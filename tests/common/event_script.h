// The program driven by a script of events, as a front end drives it through
// its one door, with a front end that records what it is asked to do. A step
// either feeds the program an event or checks what it did; every test that
// drives the program this way uses these, so that a step means the same in
// each of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/fake_front_end.h"
#include "common/temp_dir.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer::test {

struct ScriptRig {
  TempDir dir;
  FakeFrontEnd front;
  // The wall clock the program reads, in seconds; At() moves it.
  std::int64_t now = 1000;
  DialerProgram program{front, [this] { return now; }};
  int files = 0;

  ScriptRig() { front.dataFolder = dir.Path(); }
  ScriptRig(const ScriptRig&) = delete;
  ScriptRig& operator=(const ScriptRig&) = delete;
};

using Step = std::function<void(ScriptRig&)>;

// Runs the steps in order, each failure naming its step.
inline void RunScript(ScriptRig& rig, const std::vector<Step>& steps) {
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    step(rig);
  }
}

inline std::vector<Step> Then(std::vector<Step> steps, const std::vector<Step>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// A named script, for a table of them (TEST_P over Scenario).
struct Scenario {
  const char* name;
  std::vector<Step> steps;
};
inline void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }
inline std::string ScenarioName(const testing::TestParamInfo<Scenario>& p) { return p.param.name; }

// --- events ----------------------------------------------------------------

inline Step Listen(JournalStore& journals) {
  return [&journals](ScriptRig& rig) { rig.program.Handle(events::ListenSucceeded{journals}); };
}
inline Step Enter(std::string client) {
  return [client](ScriptRig& rig) {
    rig.front.Accept(client);
    rig.program.Handle(events::ClientEntered{client});
  };
}
inline Step Leave(std::string client) {
  return [client](ScriptRig& rig) {
    rig.front.Refuse(client);
    rig.program.Handle(events::ClientLeft{client});
  };
}
// The connection first, as in the event itself.
inline Step Data(std::string client, std::string bytes) {
  return [client, bytes](ScriptRig& rig) {
    rig.program.Handle(events::DataArrived{client, bytes});
  };
}
// One whole call reported on a connection: dialling, in call, hung up.
inline Step Call(std::string client = "A") { return Data(std::move(client), "BCDH;ZZTH;DHGD;"); }
// Ticks of 时钟1. The real timer gives none while it is stopped, so neither
// does the script: a tick the program could never get proves nothing.
inline Step Ticks(int n = 1) {
  return [n](ScriptRig& rig) {
    for (int i = 0; i < n; ++i)
      if (rig.front.timerPeriod > 0) rig.program.Handle(events::Tick{});
  };
}
inline Step Start() {
  return [](ScriptRig& rig) { rig.program.Handle(events::StartClicked{}); };
}
inline Step Stop() {
  return [](ScriptRig& rig) { rig.program.Handle(events::StopClicked{}); };
}
// A number file of these bytes chosen in the open dialog.
inline Step Import(std::string bytes) {
  return [bytes](ScriptRig& rig) {
    rig.program.Handle(
        events::NumberFileChosen{rig.dir.Write(std::to_string(++rig.files) + ".txt", bytes)});
  };
}
inline Step TestDial(std::string typed) {
  return [typed](ScriptRig& rig) { rig.program.Handle(events::TestDialClicked{typed}); };
}
inline Step Menu(MenuCommand command, int row) {
  return [command, row](ScriptRig& rig) { rig.program.Handle(events::MenuChosen{command, row}); };
}
inline Step StartHere(int row) { return Menu(MenuCommand::StartHere, row); }
inline Step Redial(int row) { return Menu(MenuCommand::RedialLabel, row); }
inline Step DoNotCall(int row) { return Menu(MenuCommand::DoNotCall, row); }
inline Step Mark(int row) { return Menu(MenuCommand::Mark, row); }
// A key typed on the list with this row selected.
inline Step Key(int row, char key) {
  return [row, key](ScriptRig& rig) { rig.program.Handle(events::ListKey{key, row}); };
}
// The user scrolls the list so that this row is the top one in view.
inline Step ScrollTo(int row) {
  return [row](ScriptRig& rig) { rig.front.firstVisibleRow = row; };
}
// The wall clock reads this from now on.
inline Step At(std::int64_t seconds) {
  return [seconds](ScriptRig& rig) { rig.now = seconds; };
}
// Events that come while the next box is open.
inline Step WhileNextBoxOpen(std::vector<Step> steps) {
  return [steps](ScriptRig& rig) {
    rig.front.whileBoxOpen = [&rig, steps] { RunScript(rig, steps); };
  };
}

// --- checks ----------------------------------------------------------------

// The numbers of the dial commands a connection took, in order.
inline TextList DialsTo(ScriptRig& rig, const std::string& client) {
  TextList numbers;
  for (const Text& bytes : rig.front.sentTo[client]) {
    EXPECT_EQ(bytes.substr(0, texts::kDialPrefix.size()), texts::kDialPrefix);
    numbers.push_back(bytes.substr(texts::kDialPrefix.size()));
  }
  return numbers;
}
inline Step ExpectDials(std::string client, TextList numbers) {
  return [client, numbers](ScriptRig& rig) { EXPECT_EQ(DialsTo(rig, client), numbers) << client; };
}
inline Step ExpectDials(TextList numbers) { return ExpectDials("A", std::move(numbers)); }

// The 状态 column, a character per row: 'x' "OK", 'r' 重复, 'n' 免打扰,
// 'b' 号码有误, 'u' 未拨出, '.' nothing, '?' anything else.
inline std::string StatusMarks(const DialerProgram& program) {
  std::string marks;
  for (int row = 0; row < program.Rows().RowCount(); ++row) {
    const Text status = program.Rows().CellText(row, StatusColumn);
    marks += status == texts::kRowDone        ? 'x'
             : status == texts::kRowRepeated  ? 'r'
             : status == texts::kRowDoNotCall ? 'n'
             : status == texts::kRowBadNumber ? 'b'
             : status == texts::kRowNotPlaced ? 'u'
             : status.empty()                 ? '.'
                                              : '?';
  }
  return marks;
}
inline Step ExpectMarks(std::string marks) {
  return [marks](ScriptRig& rig) { EXPECT_EQ(StatusMarks(rig.program), marks); };
}
// The status label under the buttons, as the window shows it and as the
// program holds it.
inline Step ExpectStatusLabel(std::string_view label) {
  return [label](ScriptRig& rig) {
    EXPECT_EQ(rig.front.status, label);
    EXPECT_EQ(rig.program.StatusText(), label);
  };
}
// The 标注 column, a character per row: the key of its label, '.' for none,
// '?' for any other text.
inline Step ExpectLabels(std::string expected) {
  return [expected](ScriptRig& rig) {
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
inline Step ExpectDialCounts(std::vector<int> counts) {
  return [counts](ScriptRig& rig) {
    std::vector<int> actual;
    for (int row = 0; row < rig.program.Rows().RowCount(); ++row)
      actual.push_back(static_cast<int>(rig.program.Times().Of(row).dials));
    EXPECT_EQ(actual, counts);
  };
}
// Whether a pass of 重拨此标注的号码 is under way.
inline Step ExpectPass(bool inPass) {
  return [inPass](ScriptRig& rig) { EXPECT_EQ(!rig.program.Pass().empty(), inPass); };
}
inline Step ExpectPhone(std::string client) {
  return [client](ScriptRig& rig) { EXPECT_EQ(rig.program.PhoneClient(), client); };
}
// The text of every box shown so far, in order.
inline Step ExpectBoxes(TextList texts) {
  return [texts](ScriptRig& rig) {
    TextList shown;
    for (const auto& box : rig.front.boxes) shown.push_back(box.text);
    EXPECT_EQ(shown, texts);
  };
}
inline Step ExpectOpenBox(std::string_view text) {
  return [text](ScriptRig& rig) {
    ASSERT_EQ(rig.front.openBoxTexts.size(), 1u);
    EXPECT_EQ(rig.front.openBoxTexts.back(), text);
  };
}
inline Step ExpectTimer(int period, int starts) {
  return [period, starts](ScriptRig& rig) {
    EXPECT_EQ(rig.front.timerPeriod, period);
    EXPECT_EQ(rig.program.TimerPeriod(), period);
    EXPECT_EQ(rig.front.timerStarts, starts);
  };
}
// Every row the list was asked to bring into view, in order.
inline Step ExpectShown(std::vector<int> rows) {
  return [rows](ScriptRig& rig) { EXPECT_EQ(rig.front.shownRows, rows); };
}

}  // namespace dialer::test
