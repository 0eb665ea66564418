// Files no one would call number files, imported the way the dialog and a
// drop import any file, into the shown list: the rows are the lines of the
// file's text, the list holds little beyond that text, and a cell of
// megabytes is painted from a short start of it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <functional>
#include <random>

#include "common/reference_lines.h"
#include "core/program/window_design.h"
#include "number_list_test_support.h"
#include "qt/gbk_codec.h"
#include "qt/number_list_model.h"
#include "qt_test_support.h"

namespace dialer {
namespace number_list_hostile_files_test {

using test::NumberFiles;
using test::ProgramFixture;

std::string RandomBytes(std::size_t size) {
  std::mt19937 random(11);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The text the rows come from, worked out plainly from the file's bytes (as
// far as they go: enough to hold the first zero byte or zero character).
Text TextOf(const std::string& bytes) {
  if (bytes.rfind("\xFF\xFE", 0) == 0) {
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8);
      if (unit == 0) break;
      units.push_back(unit);
    }
    return Utf16ToGbk(units);
  }
  return bytes.substr(0, bytes.find('\0'));
}

struct HostileFile {
  const char* name;
  // The file's bytes; none for the program's own executable.
  std::function<std::string()> bytes;
};

void PrintTo(const HostileFile& file, std::ostream* os) { *os << file.name; }

class NumberListHostileFileTest : public testing::TestWithParam<HostileFile> {};

TEST_P(NumberListHostileFileTest, RowsAreTheTextsLinesAndTheListStaysSmallAndQuick) {
  ProgramFixture f;
  f.Window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Window()));
  NumberFiles files;
  QString path;
  std::string bytes;
  if (GetParam().bytes) {
    bytes = GetParam().bytes();
    path = files.Write("hostile.txt", bytes);
  } else {
    path = QCoreApplication::applicationFilePath();
    QFile binary(path);
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    bytes = binary.read(64 * 1024).toStdString();
    ASSERT_NE(bytes.find('\0'), std::string::npos);
  }
  const Text text = TextOf(bytes);
  const TextList lines = test::ReferenceLines(text);

  f.Import(path);

  const NumberListModel& model = f.program->Model();
  const RowStore& list = f.Rows();
  ASSERT_EQ(list.RowCount(), static_cast<int>(lines.size()));
  for (int row = 0; row < list.RowCount(); ++row)
    ASSERT_TRUE(list.CellText(row, NumberColumn) == lines[static_cast<std::size_t>(row)]) << row;
  // The text itself, an end offset and a byte of cell codes per row.
  EXPECT_LE(list.HeldBytes(), text.size() + 5 * lines.size() + 256);

  QTableView* view = f.Window().numberList;
  for (bool top : {true, false}) {
    if (top)
      view->scrollToTop();
    else
      view->scrollToBottom();
    QCoreApplication::processEvents();
    const int first = view->rowAt(0);
    const int last = view->rowAt(view->viewport()->height() - 1);
    for (int row = std::max(first, 0); row <= std::max(last, first); ++row) {
      for (int column = 0; column < kColumnCount; ++column) {
        ASSERT_LE(model.index(row, column).data().toString().size(),
                  static_cast<qsizetype>(MainWindowDesign().shownCellBytes));
      }
    }
    EXPECT_FALSE(view->viewport()->grab().isNull());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, NumberListHostileFileTest,
    testing::Values(HostileFile{"RandomBytes", [] { return RandomBytes(16 << 20); }},
                    HostileFile{"RandomBytesAfterUtf16Mark",
                                [] { return "\xFF\xFE" + RandomBytes(16 << 20); }},
                    HostileFile{"ProgramBinary", nullptr},
                    HostileFile{"OneLineOf8MiB", [] { return std::string(8 << 20, '7'); }},
                    HostileFile{"MillionEmptyLinesLf", [] { return std::string(1 << 20, '\n'); }},
                    HostileFile{"MillionEmptyLinesCrLf",
                                [] {
                                  std::string bytes;
                                  for (int i = 0; i < (1 << 20); ++i) bytes += "\r\n";
                                  return bytes;
                                }}),
    [](const testing::TestParamInfo<HostileFile>& p) { return p.param.name; });

// A line of megabytes shows as its start, while everything that takes the
// number (copy, dial) gets all of it.
TEST(NumberListHostileFileTest, LongLineShowsItsStartAndKeepsEveryByte) {
  ProgramFixture f;
  f.Window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Window()));
  NumberFiles files;
  std::string line = "\xB2\xA6";
  for (int i = 0; line.size() < (8u << 20); ++i) line += std::to_string(13800000000LL + i);
  f.Import(files.Write("long.txt", line + "\r\n2\r\n"));

  const RowStore& list = f.Rows();
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_TRUE(list.CellText(0, NumberColumn) == line);
  const QString shown = f.Window().numberList->model()->index(0, NumberColumn).data().toString();
  ASSERT_FALSE(shown.isEmpty());
  ASSERT_LE(shown.size(), static_cast<qsizetype>(MainWindowDesign().shownCellBytes));
  EXPECT_EQ(line.rfind(QStringToGbk(shown), 0), 0u);
  EXPECT_FALSE(f.Window().numberList->viewport()->grab().isNull());
}

}  // namespace number_list_hostile_files_test
}  // namespace dialer
