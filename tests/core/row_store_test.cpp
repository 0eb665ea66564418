// The row store against the plain meaning of the list: rows of four texts
// that hold whatever was last written, with empty rows outside the list.
#include "core/numbers/row_store.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "common/reference_lines.h"
#include "common/reference_utf8.h"
#include "core/text/fixed_texts.h"
#include "unit_support.h"

namespace dialer {
namespace row_store_test {

using namespace std::string_literals;
using Row = std::array<Text, kColumnCount>;

void Import(RowStore& store, const std::string& bytes) {
  store.AppendNumberFile(ByteBlock::Copy(bytes), nullptr);
}

TEST(RowStoreTest, RowsOutsideTheListReadEmptyAndIgnoreWrites) {
  RowStore store;
  EXPECT_EQ(store.CellText(0, NumberColumn), "");
  EXPECT_EQ(store.CellText(-1, NumberColumn), "");
  Import(store, "111\r\n222");
  EXPECT_EQ(store.AppendRow(), 2);
  const int n = store.RowCount();
  ASSERT_EQ(n, 3);
  for (int column = 0; column < kColumnCount; ++column) {
    EXPECT_EQ(store.CellText(n, column), "");
    EXPECT_EQ(store.CellText(-1, column), "");
    EXPECT_TRUE(store.CellHolds(n, column, ""));
    EXPECT_FALSE(store.CellHolds(-1, column, "OK"));
    store.SetCellText(n, column, "OK");
    store.SetCellText(-1, column, "OK");
  }
  store.SetCellText(0, -1, "x");
  store.SetCellText(0, kColumnCount, "x");
  EXPECT_EQ(store.CellText(0, kColumnCount), "");
  EXPECT_EQ(store.RowCount(), n);
  const Row expected[] = {{"1", "111", "", ""}, {"2", "222", "", ""}, {"", "", "", ""}};
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < kColumnCount; ++column)
      EXPECT_EQ(store.CellText(row, column), expected[row][column]) << row << "," << column;
}

// Each text in each cell of an appended and of an imported row, written over
// each other text: the cell reads back exactly what was written last, and
// holds that text and no other.
TEST(RowStoreTest, EveryCellHoldsAnyTextLastWritten) {
  const Text texts[] = {"",  Text(texts::kRowDone), Text(texts::kRowMark), "1",
                        "2", "13800138000",         "\xFF\x80\r\n"s,       "with\0zero"s};
  RowStore store;
  store.AppendRow();
  Import(store, "13800138000\r\n99");
  for (int row : {0, 1, 2}) {
    for (int column = 0; column < kColumnCount; ++column) {
      for (const Text& before : texts) {
        for (const Text& after : texts) {
          store.SetCellText(row, column, before);
          ASSERT_EQ(store.CellText(row, column), before) << row << "," << column;
          store.SetCellText(row, column, after);
          ASSERT_EQ(store.CellText(row, column), after) << row << "," << column;
          for (const Text& other : texts)
            ASSERT_EQ(store.CellHolds(row, column, other), other == after)
                << row << "," << column << " " << testing::PrintToString(other);
        }
      }
    }
  }
  EXPECT_EQ(store.RowCount(), 3);
}

TEST(RowStoreTest, WritesStayInTheirCell) {
  RowStore store;
  Import(store, "111\r\n222\r\n333");
  store.SetCellText(1, NumberColumn, "other");
  store.SetCellText(1, StatusColumn, texts::kRowDone);
  store.SetCellText(2, MarkColumn, texts::kRowMark);
  store.SetCellText(0, SerialColumn, "7");
  const Row expected[] = {{"7", "111", "", ""},
                          {"2", "other", Text(texts::kRowDone), ""},
                          {"3", "333", "", Text(texts::kRowMark)}};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < kColumnCount; ++column)
      EXPECT_EQ(store.CellText(row, column), expected[row][column]) << row << "," << column;
}

// What the list shows of a cell: its start, never half a character.
TEST(RowStoreTest, CellTextUpToCutsBetweenCharacters) {
  RowStore store;
  Import(store, "1234567\r\n1\xB2\xA6\xB2\xA6\r\n\xB2\xA6\xB2\xA6\r\n123\r\n12\x81");
  store.SetCellText(3, StatusColumn, "\xB2\xA6\xB2\xA6\xB2\xA6");
  const struct {
    int row, column;
    std::size_t maxBytes;
    Text shown;
  } cases[] = {
      {0, NumberColumn, 4, "1234"},
      {1, NumberColumn, 4, "1\xB2\xA6"},  // the second character would not fit
      {1, NumberColumn, 5, "1\xB2\xA6\xB2\xA6"},
      {2, NumberColumn, 3, "\xB2\xA6"},
      {2, NumberColumn, 1, ""},
      {3, NumberColumn, 4, "123"},
      {3, StatusColumn, 5, "\xB2\xA6\xB2\xA6"},
      {4, NumberColumn, 3, "12\x81"},  // a lead byte at the very end is a character
      {4, NumberColumn, 2, "12"},
      {4, SerialColumn, 0, ""},
      {5, NumberColumn, 9, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store.CellTextUpTo(c.row, c.column, c.maxBytes), c.shown)
        << c.row << "," << c.column << " up to " << c.maxBytes;
  }
}

// The lines of a number file's bytes, worked out the slow and obvious way.
// Imported without a converter, UTF-8 keeps its ASCII and the rest is "?".
TextList ReferenceLines(const std::string& bytes) {
  std::string text = bytes;
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
    text.clear();
    for (char16_t unit : test::ReferenceUtf8(std::string_view(bytes).substr(3)))
      text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  }
  return test::ReferenceLines(text.substr(0, text.find('\0')));
}

// Random imports, appends and writes against a plain vector of rows.
TEST(RowStoreTest, MatchesPlainRowsUnderRandomUse) {
  std::mt19937 random(20240611);
  const std::string alphabet = "12\r\n\r\n\x81\xB2\xA6 "s;
  const Text cellTexts[] = {"", Text(texts::kRowDone), Text(texts::kRowMark), "1", "3", "12", "x"};
  auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  RowStore store;
  std::vector<Row> rows;
  for (int step = 0; step < 3000; ++step) {
    const std::size_t action = pick(10);
    if (action == 0) {
      std::string bytes = pick(4) == 0 ? "\xEF\xBB\xBF" : "";
      const std::size_t length = pick(40);
      for (std::size_t i = 0; i < length; ++i) bytes += alphabet[pick(alphabet.size())];
      if (pick(8) == 0) bytes.insert(pick(bytes.size() + 1), 1, '\0');
      Import(store, bytes);
      const TextList lines = ReferenceLines(bytes);
      for (std::size_t i = 0; i < lines.size(); ++i)
        rows.push_back({std::to_string(i + 1), lines[i], "", ""});
      ASSERT_EQ(store.RowCount(), static_cast<int>(rows.size())) << testing::PrintToString(bytes);
    } else if (action == 1) {
      EXPECT_EQ(store.AppendRow(), static_cast<int>(rows.size()));
      rows.push_back({});
    } else {
      const int row = static_cast<int>(pick(rows.size() + 2)) - 1;
      const int column = static_cast<int>(pick(kColumnCount));
      Text text = cellTexts[pick(std::size(cellTexts))];
      // Sometimes the text the cell would work out for itself.
      if (row >= 0 && row < static_cast<int>(rows.size()) && pick(3) == 0 && column < 2)
        text = store.CellText(row, column);
      store.SetCellText(row, column, text);
      if (row >= 0 && row < static_cast<int>(rows.size())) rows[row][column] = text;
    }
  }
  ASSERT_EQ(store.RowCount(), static_cast<int>(rows.size()));
  for (int row = -1; row <= static_cast<int>(rows.size()); ++row) {
    for (int column = 0; column < kColumnCount; ++column) {
      const bool inside = row >= 0 && row < static_cast<int>(rows.size());
      ASSERT_EQ(store.CellText(row, column), inside ? rows[row][column] : "")
          << row << "," << column;
    }
  }
}

// A table's rows: the number and the serial as a text file's, the name and
// the remark from the texts beside them, a write over them kept aside.
TEST(RowStoreTest, TableRowsHoldNamesAndRemarksAtTheirOwnBytesAndAFewMore) {
  constexpr int kRows = 10000;
  std::string numbers;
  RowStore::LinedText lined;
  RowStore::TableTexts texts;
  std::size_t nameBytes = 0;
  for (int row = 0; row < kRows; ++row) {
    numbers += std::to_string(13800000000 + row);
    lined.ends32.push_back(static_cast<std::uint32_t>(numbers.size()));
    numbers += '\n';
    const std::string name = row % 3 == 0 ? "" : "\xD5\xC5\xC8\xFD" + std::to_string(row);
    const std::string remark = row % 2 == 0 ? "" : std::string("a\0b", 3);
    texts.AddRow(name, remark);
    nameBytes += name.size() + (remark.empty() ? 0 : 2);
  }
  const std::string kept = texts.bytes;
  lined.bytes = ByteBlock::Copy(numbers);

  RowStore text;
  Import(text, numbers);
  RowStore table;
  Import(table, "111\r\n");
  const std::size_t before = table.HeldBytes();
  EXPECT_EQ(table.AppendTable(std::move(lined), std::move(texts)), kRows);
  EXPECT_LE(table.HeldBytes() - before, text.HeldBytes() + nameBytes + 16 * kRows);

  EXPECT_EQ(table.CellText(1, SerialColumn), "1");
  EXPECT_EQ(table.CellText(2, NumberColumn), "13800000001");
  EXPECT_EQ(table.CellText(2, NameColumn),
            "\xD5\xC5\xC8\xFD"
            "1");
  EXPECT_EQ(table.CellText(2, RemarkColumn), "ab");  // a zero byte is dropped
  EXPECT_EQ(table.CellText(1, NameColumn), "");
  EXPECT_EQ(table.CellText(0, NameColumn), "");  // a text file's row
  EXPECT_EQ(table.TableTextsOfImport(1), kept);

  table.SetCellText(2, NameColumn, "");
  table.SetCellText(1, RemarkColumn, "x");
  EXPECT_EQ(table.CellText(2, NameColumn), "");
  EXPECT_TRUE(table.CellHolds(1, RemarkColumn, "x"));
  std::string bytes;
  std::size_t ends[kColumnCount];
  table.AppendCells(1, bytes, ends);
  EXPECT_EQ(bytes, "113800000000x");
  table.SetCellText(2, NameColumn,
                    "\xD5\xC5\xC8\xFD"
                    "1");
  EXPECT_EQ(table.CellText(2, NameColumn),
            "\xD5\xC5\xC8\xFD"
            "1");

  // The bytes alone give the texts back, and only whole rows.
  RowStore::TableTexts again;
  ASSERT_TRUE(RowStore::TableTexts::FromBytes(kept, again));
  EXPECT_EQ(again.Rows(), static_cast<std::size_t>(kRows));
  for (const std::string& broken : {std::string("a\0b", 3), std::string("a\0", 2), "ab"s})
    EXPECT_FALSE(RowStore::TableTexts::FromBytes(broken, again)) << broken;
}

}  // namespace row_store_test
}  // namespace dialer
