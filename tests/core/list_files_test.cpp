// 标注.txt and 免打扰.txt: read as number files are, made and added to in a
// form every editor shows right, and what a bad one gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/fake_front_end.h"
#include "common/temp_dir.h"
#include "core/dialing/outcome_labels.h"
#include "core/numbers/do_not_call_list.h"
#include "core/numbers/text_list_file.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace list_files_test {

// Binary mode returns marks, CR LF and zero bytes exactly as stored; a file that cannot be opened
// reads as an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// By a path, not a narrow name: Windows would read the name in its own code page.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream is closed and flushed at the end of this statement, so the bytes are on
  // disk before the program handles its next event.
  std::ofstream(path, std::ios::binary) << bytes;
}

// "有意向" in each encoding the reader knows, as its bytes.
constexpr std::string_view kWantsGbk = "\xD3\xD0\xD2\xE2\xCF\xF2";
constexpr std::string_view kWantsUtf8 = "\xE6\x9C\x89\xE6\x84\x8F\xE5\x90\x91";

// Members are built in order: the folder, then the fake front end, then a program holding that
// front end. dataFolder is set only after the program exists, and the tests still pass, so the
// program looks the folder up when it handles events.
struct Rig {
  test::TempDir dir;
  test::FakeFrontEnd front;
  DialerProgram program{front};
  Rig() { front.dataFolder = dir.Path(); }
  // The u8 literal keeps the Chinese name as UTF-8 whatever the narrow code page is.
  std::filesystem::path Labels() const { return dir.Path() / std::filesystem::path(u8"标注.txt"); }
  std::filesystem::path DoNotCall() const {
    return dir.Path() / std::filesystem::path(u8"免打扰.txt");
  }
  // Each line counts at most once, so a result of 1 means a problem was reported on exactly one
  // line.
  int Diagnostics(std::string_view part) const {
    int n = 0;
    for (const std::string& line : front.diagnostics) n += line.find(part) != std::string::npos;
    return n;
  }
};

// Only the window event makes the missing file. It must start with the UTF-8 mark and "1 ",
// contain "\r\n9 ", and hold nine '\n', so all nine lines end in CR LF, the last one included.
TEST(LabelsFileTest, MissingIsMadeWithTheDefaultsAsUtf8WithAMark) {
  Rig rig;
  rig.program.Handle(events::WindowCreated{});
  const std::string bytes = ReadBytes(rig.Labels());
  ASSERT_TRUE(
      bytes.starts_with("\xEF\xBB\xBF"
                        "1 "))
      << bytes;
  EXPECT_NE(bytes.find("\r\n9 "), std::string::npos);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 9);
  EXPECT_EQ(rig.program.Labels().Of(3), texts::kLabel3);
  // Read back at the next start: the same nine (the fake's UTF-16 to GBK
  // keeps ASCII only, so compare what it can).
  TextListFile file =
      ReadTextListFile(rig.Labels(), test::OpenForReading,
                       [&rig](std::u16string_view u) { return rig.front.Utf16ToGbk(u); });
  // Reading the file back must detect the mark as UTF-8 and give nine lines.
  EXPECT_EQ(file.encoding, Encoding::kUtf8);
  EXPECT_EQ(file.lines.size(), 9u);
}

struct LabelsCase {
  const char* name;
  std::string bytes;
  std::string label1;  // what key 1 writes
  std::string label2;
  bool diagnosed;
};

TEST(LabelsFileTest, WhatEachFileGives) {
  // The UTF-8 and both UTF-16 cases must give the same label as the GBK case, because each is
  // converted to GBK. In the over-long case "1 " plus twelve GBK bytes becomes "1 " plus eight:
  // ten bytes, cut between two-byte characters. Empty, blank-only and zero-first files fall back
  // to every default and are reported once.
  const LabelsCase cases[] = {
      {"Gbk", std::string(kWantsGbk) + "\r\nB\r\n", std::string(kWantsGbk), "B", false},
      {"Utf8WithMark", "\xEF\xBB\xBF" + std::string(kWantsUtf8) + "\nB", std::string(kWantsGbk),
       "B", false},
      {"Utf16Le",
       std::string("\xFF\xFE"
                   "A\0\r\0\n\0B\0",
                   10),
       "A", "B", false},
      {"Utf16Be", std::string("\xFE\xFF\0A\0\n\0B", 8), "A", "B", false},
      {"BlankLineKeepsItsDefault", "\r\nB", std::string(texts::kLabel1), "B", false},
      {"OverLongCutOnACharacter", "1 " + std::string(kWantsGbk) + std::string(kWantsGbk),
       "1 " + std::string(kWantsGbk) + std::string(kWantsGbk.substr(0, 2)),
       std::string(texts::kLabel2), true},
      {"EmptyGivesTheDefaults", "", std::string(texts::kLabel1), std::string(texts::kLabel2), true},
      {"OnlyBlankLines", " \r\n\t\r\n", std::string(texts::kLabel1), std::string(texts::kLabel2),
       true},
      {"ZeroByteFirst", std::string("\0abc", 4), std::string(texts::kLabel1),
       std::string(texts::kLabel2), true},
  };
  for (const LabelsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    WriteBytes(rig.Labels(), c.bytes);
    // The fake's UTF-16 to GBK keeps ASCII only: this one knows the word used.
    struct Front : test::FakeFrontEnd {
      Text Utf16ToGbk(std::u16string_view units) override {
        Text text;
        for (char16_t unit : units) {
          if (unit == u'有')
            text += kWantsGbk.substr(0, 2);
          else if (unit == u'意')
            text += kWantsGbk.substr(2, 2);
          else if (unit == u'向')
            text += kWantsGbk.substr(4, 2);
          else
            text += FakeFrontEnd::Utf16ToGbk(std::u16string_view(&unit, 1));
        }
        return text;
      }
    } front;
    // A second program over this front reads the rig's folder; rig.program never handles an event
    // here.
    front.dataFolder = rig.dir.Path();
    DialerProgram program(front);
    program.Handle(events::WindowCreated{});
    EXPECT_EQ(program.Labels().Of(1), c.label1);
    EXPECT_EQ(program.Labels().Of(2), c.label2);
    int diagnosed = 0;
    // Only lines that begin with "labels file" count, so diagnostics about other files do not
    // change the total.
    for (const std::string& line : front.diagnostics) diagnosed += line.starts_with("labels file");
    EXPECT_EQ(diagnosed, c.diagnosed ? 1 : 0);
    // A file the user has is never written over.
    EXPECT_EQ(ReadBytes(rig.Labels()), c.bytes);
  }
}

// A folder with the file's name can be neither read nor made, so all nine keys keep their defaults
// and the problem is reported once.
TEST(LabelsFileTest, UnreadableOrNoFolderGivesTheDefaults) {
  Rig rig;
  std::filesystem::create_directory(rig.Labels());  // a folder of that name
  rig.program.Handle(events::WindowCreated{});
  EXPECT_EQ(rig.program.Labels().Of(9), texts::kLabel9);
  EXPECT_EQ(rig.Diagnostics("labels file"), 1);

  // A front end with no data folder set still gives the defaults.
  test::FakeFrontEnd noFolder;
  DialerProgram program(noFolder);
  program.Handle(events::WindowCreated{});
  EXPECT_EQ(program.Labels().Of(1), texts::kLabel1);
}

// The defaults must fit kMaxBytes, and keys outside 1 to kCount, here 0 and 10, give empty text
// and no failure.
TEST(LabelsFileTest, AllNineFitTheColumn) {
  const OutcomeLabels labels;
  for (int key = 1; key <= OutcomeLabels::kCount; ++key)
    EXPECT_LE(labels.Of(key).size(), OutcomeLabels::kMaxBytes) << key;
  EXPECT_EQ(labels.Of(0), "");
  EXPECT_EQ(labels.Of(10), "");
}

// An empty "before" means no file is written at all, which is the Missing case.
struct AppendCase {
  const char* name;
  std::string before;
  std::string after;  // once "13800138000" was added
};

// A missing file is made as UTF-8 with a mark. An existing file is extended in its own encoding,
// and the new line always ends in CR LF. A line end is added first only when the last line has
// none. For example, UTF-16 LE "1" grows to 2 mark bytes + 2 + 4 (CR LF) + 22 (eleven digits) + 4
// = 34 bytes.
TEST(DoNotCallFileTest, AddedInTheFilesOwnEncoding) {
  const AppendCase cases[] = {
      {"Missing", "",
       "\xEF\xBB\xBF"
       "13800138000\r\n"},
      {"GbkWithLineEnd", "10086\r\n", "10086\r\n13800138000\r\n"},
      {"GbkWithoutLineEnd", "10086", "10086\r\n13800138000\r\n"},
      {"Utf8",
       "\xEF\xBB\xBF"
       "10086\n",
       "\xEF\xBB\xBF"
       "10086\n13800138000\r\n"},
      {"Utf16Le",
       std::string("\xFF\xFE"
                   "1\0",
                   4),
       std::string("\xFF\xFE"
                   "1\0\r\0\n\0"
                   "1\0"
                   "3\0"
                   "8\0"
                   "0\0"
                   "0\0"
                   "1\0"
                   "3\0"
                   "8\0"
                   "0\0"
                   "0\0"
                   "0\0\r\0\n\0",
                   34)},
      {"Utf16Be",
       std::string("\xFE\xFF\0"
                   "1\0\n",
                   6),
       std::string("\xFE\xFF\0"
                   "1\0\n\0"
                   "1\0"
                   "3\0"
                   "8\0"
                   "0\0"
                   "0\0"
                   "1\0"
                   "3\0"
                   "8\0"
                   "0\0"
                   "0\0"
                   "0\0\r\0\n",
                   32)},
  };
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    if (!c.before.empty()) WriteBytes(rig.DoNotCall(), c.before);
    // Rows 0 and 1 are one number in two spellings, and row 2 is another number. The event's
    // second field is the chosen row.
    const std::string list = "13800138000\r\n+86 138 0013 8000\r\n10010";
    rig.program.Handle(events::NumberFileChosen{rig.dir.Write("list.txt", list)});
    rig.program.Handle(events::MenuChosen{MenuCommand::DoNotCall, 0});
    EXPECT_EQ(ReadBytes(rig.DoNotCall()), c.after);
    // Every spelling of the number in the list, and nothing else.
    EXPECT_EQ(rig.program.Rows().CellText(0, StatusColumn), texts::kRowDoNotCall);
    EXPECT_EQ(rig.program.Rows().CellText(1, StatusColumn), texts::kRowDoNotCall);
    EXPECT_EQ(rig.program.Rows().CellText(2, StatusColumn), "");
    // A number already there, in any spelling, is not added twice.
    rig.program.Handle(events::MenuChosen{MenuCommand::DoNotCall, 1});
    EXPECT_EQ(ReadBytes(rig.DoNotCall()), c.after);
  }
}

// Row 0 is blank, and -1 and 5 are outside the two rows; none of these may create the file.
TEST(DoNotCallFileTest, BlankRowOrUnwritableFile) {
  Rig rig;
  rig.program.Handle(events::NumberFileChosen{rig.dir.Write("list.txt", "\r\n10086")});
  rig.program.Handle(events::MenuChosen{MenuCommand::DoNotCall, 0});
  rig.program.Handle(events::MenuChosen{MenuCommand::DoNotCall, -1});
  rig.program.Handle(events::MenuChosen{MenuCommand::DoNotCall, 5});
  EXPECT_FALSE(std::filesystem::exists(rig.DoNotCall()));
  // A folder in the file's place makes the write fail on the next request.
  std::filesystem::create_directory(rig.DoNotCall());
  rig.program.Handle(events::MenuChosen{MenuCommand::DoNotCall, 1});
  // The user asked: the row is marked though the file could not keep it.
  EXPECT_EQ(rig.program.Rows().CellText(1, StatusColumn), texts::kRowDoNotCall);
  EXPECT_EQ(rig.Diagnostics("do-not-call file cannot be written"), 1);
}

// Blank and space-only lines are skipped, and Holds compares normal forms. "+86 13800138000"
// matches "138-0013-8000", the landline keeps its leading zero so "1088886666" does not match, and
// an empty number is never held.
TEST(DoNotCallFileTest, ListHoldsEverySpelling) {
  const DoNotCallList list = DoNotCallList::FromLines({"138-0013-8000", "", "  ", "010 8888 6666"});
  EXPECT_TRUE(list.Holds("+86 13800138000"));
  EXPECT_TRUE(list.Holds("01088886666"));
  EXPECT_FALSE(list.Holds("1088886666"));
  EXPECT_FALSE(list.Holds(""));
}

}  // namespace list_files_test
}  // namespace dialer
