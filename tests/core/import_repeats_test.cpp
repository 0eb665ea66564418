// The check after an import: numbers the list already holds (in any
// spelling) and numbers on the do-not-call list, told in one box; and what
// of it all survives the program's end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/event_script.h"
#include "common/fake_front_end.h"
#include "common/recording_journal.h"
#include "common/temp_dir.h"
#include "core/export/results_table.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace import_repeats_test {

struct Rig {
  test::TempDir dir;
  test::FakeFrontEnd front;
  DialerProgram program{front};
  Rig() { front.dataFolder = dir.Path(); }
  std::filesystem::path File(const std::string& name, const std::string& bytes) {
    return dir.Write(name, bytes);
  }
  std::string Statuses() const {
    std::string out;
    for (int row = 0; row < program.Rows().RowCount(); ++row) {
      const Text status = program.Rows().CellText(row, StatusColumn);
      out += status == texts::kRowRepeated ? 'r' : status == texts::kRowDoNotCall ? 'n' : '.';
    }
    return out;
  }
};

Text RepeatsText(int n) {
  return ConcatText({texts::kRepeatsHead, IntToText(n), texts::kRepeatsCount});
}
Text DoNotCallText(int n) {
  return ConcatText({texts::kRepeatsHead, IntToText(n), texts::kDoNotCallCount});
}

struct BoxCase {
  const char* name;
  std::string doNotCall;  // 免打扰.txt; empty for none
  std::vector<std::string> files;
  MessageResult answer;
  std::string statuses;
  Text boxStart;  // empty: no box
  MessageButtons buttons;
  std::string numbers;  // the list's numbers, as the files had them
};

TEST(ImportRepeatsTest, OneBoxAfterEachImport) {
  const std::string kList = "138 0013 8000\r\n10086\r\n+86 13800138000\r\n\r\n\r\n138-0013-8000";
  const BoxCase cases[] = {
      {"OkMarksLaterCopies",
       "",
       {kList},
       MessageResult::Ok,
       "..r..r",
       RepeatsText(2),
       MessageButtons::OkCancel,
       "138 0013 8000|10086|+86 13800138000|||138-0013-8000"},
      {"CancelKeepsThem",
       "",
       {kList},
       MessageResult::Cancel,
       "......",
       RepeatsText(2),
       MessageButtons::OkCancel,
       "138 0013 8000|10086|+86 13800138000|||138-0013-8000"},
      {"NothingRepeated",
       "",
       {"1\r\n2\r\n\r\n\r\n"},
       MessageResult::Ok,
       "....",
       "",
       MessageButtons::Ok,
       "1|2||"},
      // Several files dropped at once: one box for all, copies across files.
      {"DropOfSeveralFiles",
       "",
       {"10086\r\n95588", "95588\r\n+86 138 0013 8000", "10086"},
       MessageResult::Ok,
       "..r.r",
       RepeatsText(2),
       MessageButtons::OkCancel,
       "10086|95588|95588|+86 138 0013 8000|10086"},
      // Whatever the answer, a do-not-call number is never dialled; it is
      // told in the same box and not counted again as a repeat.
      {"DoNotCallWithRepeats",
       "010-8888 6666\r\n",
       {"01088886666\r\n1\r\n(010) 8888 6666\r\n1"},
       MessageResult::Cancel,
       "n.n.",
       RepeatsText(1),
       MessageButtons::OkCancel,
       "01088886666|1|(010) 8888 6666|1"},
      {"DoNotCallAlone",
       "\xEF\xBB\xBF"
       "13800138000",
       {"5\r\n+86 138 0013 8000"},
       MessageResult::Cancel,
       ".n",
       DoNotCallText(1),
       MessageButtons::Ok,
       "5|+86 138 0013 8000"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.front.answer = c.answer;
    // By a path, not a narrow name: Windows would read the name in its own code page.
    if (!c.doNotCall.empty())
      std::ofstream(rig.program.DoNotCallFile(), std::ios::binary) << c.doNotCall;
    std::vector<std::filesystem::path> paths;
    for (std::size_t i = 0; i < c.files.size(); ++i)
      paths.push_back(rig.File(std::to_string(i) + ".txt", c.files[i]));
    if (paths.size() == 1)
      rig.program.Handle(events::NumberFileChosen{paths[0]});
    else
      rig.program.Handle(events::FilesDropped{paths});
    EXPECT_EQ(rig.Statuses(), c.statuses);
    if (c.boxStart.empty()) {
      EXPECT_TRUE(rig.front.boxes.empty());
    } else {
      ASSERT_EQ(rig.front.boxes.size(), 1u);
      EXPECT_TRUE(rig.front.boxes[0].text.starts_with(c.boxStart)) << rig.front.boxes[0].text;
      EXPECT_EQ(rig.front.boxes[0].buttons, c.buttons);
      EXPECT_EQ(rig.front.boxes[0].title, texts::kDefaultMessageTitle);
    }
    // The numbers stay as the files had them.
    std::string numbers;
    for (int row = 0; row < rig.program.Rows().RowCount(); ++row)
      numbers += (row ? "|" : "") + rig.program.Rows().CellText(row, NumberColumn);
    EXPECT_EQ(numbers, c.numbers);
  }
}

TEST(ImportRepeatsTest, LaterImportComparesWithTheWholeList) {
  Rig rig;
  rig.program.Handle(events::NumberFileChosen{rig.File("a.txt", "13800138000\r\n10086")});
  rig.program.Handle(events::NumberFileChosen{rig.File("b.txt", "10010\r\n0086 138 0013 8000")});
  ASSERT_EQ(rig.front.boxes.size(), 1u);
  EXPECT_TRUE(rig.front.boxes[0].text.starts_with(RepeatsText(1)));
  EXPECT_EQ(rig.Statuses(), "...r");
}

// The labels, 重复, 免打扰, the counts of dials and the pass under way come
// back with the list at the next start.
TEST(ImportRepeatsTest, EverythingComesBackWithTheList) {
  using namespace test;
  FakeJournalStore store;
  {
    ScriptRig rig;
    RunScript(rig, {Listen(store), Enter("A"), Import("111\r\n222\r\n333\r\n1-1-1\r\n444"),
                    DoNotCall(4), Key(0, '3'), Key(2, '3'), Start(), Ticks(), Call(), Ticks(),
                    Call(), Ticks(), Redial(2),
                    Ticks(),  // 111 again, its label cleared
                    ExpectDials({"111", "222", "333", "111"})});
    store.earlier.push_back(store.session);
  }
  ScriptRig next;
  RunScript(next, {Listen(store)});
  ASSERT_EQ(next.front.boxes.size(), 1u);
  const RowStore& rows = next.program.Rows();
  EXPECT_EQ(rows.CellText(0, MarkColumn), "");
  EXPECT_EQ(rows.CellText(2, MarkColumn), next.program.Labels().Of(3));
  EXPECT_EQ(rows.CellText(3, StatusColumn), texts::kRowRepeated);
  EXPECT_EQ(rows.CellText(4, StatusColumn), texts::kRowDoNotCall);
  EXPECT_EQ(next.program.Times().Of(0).dials, 2);
  EXPECT_EQ(next.program.Times().Of(2).dials, 1);
  EXPECT_EQ(next.program.Pass(), next.program.Labels().Of(3));
  // The pass goes on: 111, whose call never ended, then 333; then it stops.
  RunScript(next, {Enter("A"), Start(), Ticks(), Call(), Ticks(), Call(), Ticks(2),
                   ExpectDials({"111", "333"}), ExpectPass(false)});
  EXPECT_EQ(next.program.Times().Of(0).dials, 3);
}

TEST(ImportRepeatsTest, ExportHasTheDialCountsAfterTheCallLength) {
  Rig rig;
  rig.program.Handle(events::NumberFileChosen{rig.File("a.txt", "111\r\n222")});
  RowTimes times;
  times.SetDialled(0, 1000);
  times.SetDialled(0, 2000);
  const auto snapshot = std::make_shared<const ResultsSnapshot>(rig.program.Rows(), times);
  const ResultsTable table(
      snapshot, [&rig](std::string_view pairs) { return rig.front.GbkPairsToUtf16(pairs); },
      [](std::int64_t) { return std::optional<std::tm>(); });
  EXPECT_EQ(table.Header()[8].text,
            "\xE6\x8B\xA8\xE6\x89\x93\xE6\xAC\xA1\xE6\x95\xB0");  // 拨打次数
  ResultRow row;
  table.FillRow(0, row);
  EXPECT_EQ(row[8].text, "2");
  EXPECT_EQ(row[8].number, 2);
  table.FillRow(1, row);
  EXPECT_EQ(row[8].text, "");
  EXPECT_FALSE(row[8].number.has_value());
}

}  // namespace import_repeats_test
}  // namespace dialer
