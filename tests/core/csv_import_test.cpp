// CSV files read into table rows, and table rows into list rows: quoting,
// separators, encodings, hostile files, the columns chosen, number cells, and
// the texts the import shows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/platform_gbk.h"
#include "common/platform_gbk_encoder.h"
#include "core/import/csv_reader.h"
#include "core/import/table_import.h"
#include "core/text/unicode.h"

namespace dialer {
namespace csv_import_test {

using namespace std::string_literals;
using Rows = std::vector<std::vector<std::string>>;

// One cell as the tests see it: its text in UTF-8 and the kind the reader gave it. The defaulted
// equality lets a whole row of cells be compared in one expectation.
struct Cell {
  std::string text;
  CellKind kind;
  bool operator==(const Cell&) const = default;
};

// The reader and the importer take their GBK conversions as functions; these two are the ones
// every read and import in these tests hands them.
const GbkPairsToUtf16Function kDecodePairs = test::DecodeGbkPairs;
const Utf16ToGbkFunction kToGbk = test::EncodeGbk;

// Goes through UTF-16: Gb18030ToUtf16 with the pair decoder, then Utf16ToUtf8. This lets expected
// texts be written as plain UTF-8 literals whatever encoding the cell came in.
std::string GbkToUtf8(std::string_view gbk) {
  return Utf16ToUtf8(Gb18030ToUtf16(gbk, kDecodePairs));
}

// Cells as UTF-8, whether the reader gave them so or as GBK.
class RecordingSink : public TableSink {
 public:
  // Records every cell, converting those the reader flagged as GBK. The return value tells the
  // reader whether to go on: with stopAfter 2, the first row leaves size 1 < 2 and returns true,
  // the second leaves size 2 and returns false. A stopAfter of 0 never stops.
  bool Row(std::span<const TableCell> cells) override {
    auto& row = rows.emplace_back();
    for (const TableCell& cell : cells)
      row.push_back({cell.gbk ? GbkToUtf8(cell.text) : std::string(cell.text), cell.kind});
    return stopAfter == 0 || rows.size() < stopAfter;
  }
  // Drops the kinds, so tests about quoting and encodings compare only the texts.
  Rows Texts() const {
    Rows texts;
    for (const auto& row : rows) {
      auto& out = texts.emplace_back();
      for (const Cell& cell : row) out.push_back(cell.text);
    }
    return texts;
  }
  std::vector<std::vector<Cell>> rows;
  std::size_t stopAfter = 0;
};

// Builds the bytes of a UTF-16 file, led by its byte-order mark (FF FE for little-endian, FE FF
// for big). Each unit is split into low and high bytes and laid down in that order: 'a' (0x0061)
// gives 61 00 little-endian and 00 61 big-endian. A character outside the BMP comes from
// Utf8ToUtf16 as two units, so it gives four bytes.
std::string Utf16Bytes(std::string_view utf8, bool little) {
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : Utf8ToUtf16(utf8)) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += little ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

// Each case is read twice: whole through ReadCsvBytes, then a byte at a time through a CsvReader
// fixed to UTF-8. The second pass makes every cell end, line end and quote fall between Feed
// calls, so state has to carry across them.
TEST(CsvReader, ReadsQuotingSeparatorsAndLineEnds) {
  struct Case {
    const char* what;
    std::string csv;
    Rows rows;
  } cases[] = {
      {"CR LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"LF, no end on the last line", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"lone CR ends a line too", "a\rb\n", {{"a"}, {"b"}}},
      {"quoted separator and doubled quote", "\"a,b\",\"c\"\"d\"\n", {{"a,b", "c\"d"}}},
      {"line break in a quoted cell",
       "\"line1\r\nline2\",x\r\ny\r\n",
       {{"line1\r\nline2", "x"}, {"y"}}},
      {"empty cells", "a,,\n,\n", {{"a", "", ""}, {"", ""}}},
      {"empty line", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
      {"quote inside an unquoted cell", "ab\"c,d\n", {{"ab\"c", "d"}}},
      {"text after a closing quote", "\"ab\"cd,e\n", {{"abcd", "e"}}},
      {"tab when the first line has no comma", "a\tb;c\n1\t2\n", {{"a", "b;c"}, {"1", "2"}}},
      {"semicolon", "a;b\n1;2,5\n", {{"a", "b"}, {"1", "2,5"}}},
      {"a comma in quotes does not decide", "\"x,y\";z\n", {{"x,y", "z"}}},
      {"comma wins over tab", "a,b\tc\n", {{"a", "b\tc"}}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    const TableReadResult result = ReadCsvBytes(c.csv, kDecodePairs, sink);
    EXPECT_TRUE(result.Ok()) << c.what;
    EXPECT_EQ(sink.Texts(), c.rows) << c.what;
    // result.rows must match the number of rows the sink received, the empty file giving zero.
    EXPECT_EQ(result.rows, c.rows.size()) << c.what;

    // Fed a byte at a time, a reader reads the same.
    RecordingSink pieces;
    CsvReader reader(CsvEncoding::kUtf8, kDecodePairs, pieces);
    for (char byte : c.csv) reader.Feed(std::string_view(&byte, 1));
    EXPECT_TRUE(reader.Finish().Ok()) << c.what;
    EXPECT_EQ(pieces.Texts(), c.rows) << c.what;
  }
}

// Each cell is followed by ",x\n" so it is the first cell of a one-row file. Plain digits stay
// text and keep a leading zero; exponent forms are rounded numbers even when quoted; the ="..."
// wrapper is unwrapped to text. "E10" and "1E" lack digits on one side, so they stay text.
TEST(CsvReader, TellsCellKinds) {
  struct Case {
    std::string csv;
    Cell cell;
  } cases[] = {
      {"13800138000", {"13800138000", CellKind::kText}},
      {"0755123456", {"0755123456", CellKind::kText}},
      {"1.38E+10", {"1.38E+10", CellKind::kRoundedNumber}},
      {"8.6138E12", {"8.6138E12", CellKind::kRoundedNumber}},
      {"\"1.38e+10\"", {"1.38e+10", CellKind::kRoundedNumber}},
      {"=\"0123\"", {"0123", CellKind::kText}},
      {"\"=\"\"0123\"\"\"", {"0123", CellKind::kText}},
      {"\"=\"\"a\"\"\"\"b\"\"\"", {"a\"b", CellKind::kText}},
      {"=\"\"", {"", CellKind::kEmpty}},
      {"E10", {"E10", CellKind::kText}},
      {"1E", {"1E", CellKind::kText}},
      {"\"\"", {"", CellKind::kEmpty}},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    ASSERT_TRUE(ReadCsvBytes(c.csv + ",x\n", kDecodePairs, sink).Ok()) << c.csv;
    ASSERT_EQ(sink.rows.size(), 1u) << c.csv;
    EXPECT_EQ(sink.rows[0][0], c.cell) << c.csv;
  }
}

// The same two rows in five encodings must decode to identical UTF-8 rows. No encoding is passed
// to ReadCsvBytes, so it has to tell them apart from the bytes alone.
TEST(CsvReader, ReadsEveryEncoding) {
  const std::string utf8 = "张三,13800138000\r\n𠮷a,1\r\n";
  const Rows rows = {{"张三", "13800138000"}, {"𠮷a", "1"}};
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8", utf8},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
      {"GB18030 (GBK and a four-byte character)",
       "\xD5\xC5\xC8\xFD,13800138000\r\n\x95\x34\xB2\x35"
       "a,1\r\n"},
      {"UTF-16 LE", Utf16Bytes(utf8, true)},
      {"UTF-16 BE", Utf16Bytes(utf8, false)},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    EXPECT_TRUE(ReadCsvBytes(c.bytes, kDecodePairs, sink).Ok()) << c.what;
    EXPECT_EQ(sink.Texts(), rows) << c.what;
  }
  // A character cut between pieces (UTF-16 surrogates included) is put
  // together again.
  for (bool little : {true, false}) {
    // substr(2) drops the byte-order mark, since this reader is told its encoding. Feeding one
    // byte at a time splits every UTF-16 unit and the surrogate pair of the four-byte character.
    const std::string bytes = Utf16Bytes(utf8, little).substr(2);
    RecordingSink sink;
    CsvReader reader(little ? CsvEncoding::kUtf16Le : CsvEncoding::kUtf16Be, kDecodePairs, sink);
    for (char byte : bytes) reader.Feed(std::string_view(&byte, 1));
    EXPECT_TRUE(reader.Finish().Ok());
    EXPECT_EQ(sink.Texts(), rows);
  }
}

// A GBK file whose first blocks are all ASCII is still GBK: the whole file
// decides, not its start.
TEST(CsvReader, GbkFarIntoTheFileIsStillGbk) {
  // Over 600 KiB of ASCII rows come before the single GBK row, which must still decode as a GBK
  // name.
  std::string csv;
  while (csv.size() < 600 * 1024) csv += "1,13800138000\r\n";
  csv += "\xD5\xC5\xC8\xFD,13800138001\r\n";
  RecordingSink sink;
  ASSERT_TRUE(ReadCsvBytes(csv, kDecodePairs, sink).Ok());
  EXPECT_EQ(sink.rows.back()[0].text, "张三");
}

// Each case names the error and the row it is reported at, counted from 1. "a,b\n\"c..." fails at
// row 2, where the quote opens. The s suffix keeps embedded zero bytes in the string.
TEST(CsvReader, RefusesHostileFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    TableError error;
    std::uint64_t row;
  } cases[] = {
      {"unclosed quote", "a,b\n\"c,d\ne,f\n", TableError::kUnclosedQuote, 2},
      {"zero byte (binary)", "a,b\nc\0d\n"s, TableError::kNotText, 2},
      {"zero character in UTF-16",
       "\xFF\xFE"
       "a\0\0\0"s,
       TableError::kNotText, 1},
      {"cell past 64 KiB", "a\n" + std::string(kMaxCellBytes + 1, 'x'), TableError::kCellTooLong,
       2},
      {"quoted cell past 64 KiB", "\"" + std::string(kMaxCellBytes + 1, 'x') + "\"",
       TableError::kCellTooLong, 1},
      {"row past 1 MiB",
       [] {
         // Appends cells of exactly kMaxCellBytes, each followed by a comma, until the row is
         // longer than kMaxRowBytes + kMaxCellBytes. No single cell passes its limit, so only the
         // row limit can be hit.
         std::string row;
         while (row.size() <= kMaxRowBytes + kMaxCellBytes)
           row += std::string(kMaxCellBytes, 'x') + ",";
         return row;
       }(),
       TableError::kRowTooLong, 1},
      {"too many columns", std::string(kMaxTableColumns, ','), TableError::kTooManyColumns, 1},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    const TableReadResult result = ReadCsvBytes(c.bytes, kDecodePairs, sink);
    EXPECT_EQ(result.error, c.error) << c.what;
    EXPECT_EQ(result.row, c.row) << c.what;
  }

  // A row more than a sheet can hold.
  std::string rows;
  // kMaxTableRows + 1 rows: the reader hands exactly kMaxTableRows to the sink, then reports the
  // one too many.
  for (std::size_t i = 0; i <= kMaxTableRows; ++i) rows += "1\n";
  RecordingSink many;
  const TableReadResult tooMany = ReadCsvBytes(rows, kDecodePairs, many);
  EXPECT_EQ(tooMany.error, TableError::kTooManyRows);
  EXPECT_EQ(many.rows.size(), kMaxTableRows);
}

// A 100 MB cell is refused at its limit: the reader takes no more after that.
TEST(CsvReader, StopsTakingBytesAtTheCellLimit) {
  // Offers up to 100 pieces of 1 MiB to one unquoted cell. Feed returning false ends the loop, so
  // fed counts only accepted pieces; at most one is accepted before the cell limit refuses the
  // rest.
  RecordingSink sink;
  CsvReader reader(CsvEncoding::kUtf8, kDecodePairs, sink);
  const std::string piece(1024 * 1024, 'x');
  int fed = 0;
  while (fed < 100 && reader.Feed(piece)) ++fed;
  EXPECT_LE(fed, 1);
  EXPECT_EQ(reader.Finish().error, TableError::kCellTooLong);
}

// Rows 3 and 4 are never delivered; the sink's false is reported as kStopped rather than as
// success.
TEST(CsvReader, StopsWhenTheSinkSaysSo) {
  RecordingSink sink;
  sink.stopAfter = 2;
  const TableReadResult result = ReadCsvBytes("1\n2\n3\n4\n", kDecodePairs, sink);
  EXPECT_EQ(result.error, TableError::kStopped);
  EXPECT_EQ(sink.rows.size(), 2u);
}

// NumberCellText writes a cell's number as digits and returns true when those digits cannot be
// trusted. Exponents are expanded ("1.3800138E10" becomes 13800138000) and trailing zeros are
// dropped. "1E+20" has one significant digit, so it expands to all 21 digits without a flag.
// Sixteen significant digits, or 1E+300, come back flagged and unchanged. Text and empty cells
// pass through as they are.
TEST(NumberCell, WritesNumbersAsTheyWere) {
  struct Case {
    TableCell cell;
    std::string text;
    bool rounded;
  } cases[] = {
      {{"13800138000", CellKind::kNumber}, "13800138000", false},
      {{"8613800138000", CellKind::kNumber}, "8613800138000", false},
      {{"1.3800138E10", CellKind::kNumber}, "13800138000", false},
      {{"8.613800138E+12", CellKind::kNumber}, "8613800138000", false},
      {{"13800138000.0", CellKind::kNumber}, "13800138000", false},
      {{"1.5E-3", CellKind::kNumber}, "0.0015", false},
      {{"-12.50", CellKind::kNumber}, "-12.5", false},
      {{"0.0", CellKind::kNumber}, "0", false},
      {{"1E+20", CellKind::kNumber}, "100000000000000000000", false},
      {{"123456789012345", CellKind::kNumber}, "123456789012345", false},
      {{"1234567890123456", CellKind::kNumber}, "1234567890123456", true},
      {{"1.2345678901234567E+19", CellKind::kNumber}, "1.2345678901234567E+19", true},
      {{"1E+300", CellKind::kNumber}, "1E+300", true},
      {{"1.38E+10", CellKind::kRoundedNumber}, "1.38E+10", true},
      {{"0755123456", CellKind::kText}, "0755123456", false},
      {{"12345678901234567890", CellKind::kText}, "12345678901234567890", false},
      {{"", CellKind::kEmpty}, "", false},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(NumberCellText(c.cell, text), c.rounded) << c.cell.text;
    EXPECT_EQ(text, c.text) << c.cell.text;
  }
}

// An imported list row converted to UTF-8, so whole rows compare with one equality.
struct ListRow {
  std::string number, name, remark;  // UTF-8
  bool badNumber = false;
  bool operator==(const ListRow&) const = default;
};

// Converts the importer's GBK fields to UTF-8 and never asks it to stop.
class RecordingRows : public ImportedRowSink {
 public:
  bool Row(const ImportedRow& row) override {
    rows.push_back(
        {GbkToUtf8(row.number), GbkToUtf8(row.name), GbkToUtf8(row.remark), row.badNumber});
    return true;
  }
  std::vector<ListRow> rows;
};

struct Imported {
  TableImportSummary summary;
  std::vector<ListRow> rows;
};

// The importer is itself the sink ReadCsvBytes feeds. Finish gets the read's result afterwards, so
// a read error ends up in the summary.
Imported ImportCsv(std::string_view csv) {
  RecordingRows rows;
  TableImporter importer(kToGbk, rows);
  const TableReadResult read = ReadCsvBytes(csv, kDecodePairs, importer);
  return {importer.Finish(read), rows.rows};
}

// Columns are indices from 0, with kNoColumn for a column not found. In the header-like first row,
// a phone number in the second cell makes it count as data. With no number column, no row is
// handed on.
TEST(TableColumns, FindsTheColumns) {
  struct Case {
    const char* what;
    std::string csv;
    bool header;
    std::size_t number, name, remark;
  } cases[] = {
      {"Chinese header", "序号,姓名,电话,备注\n1,张三,13800138000,x\n", true, 2, 1, 3},
      {"English, spaces and case", " Name ,MOBILE ,Remarks\n", true, 1, 0, 2},
      {"spaces inside the words", "客户 名称,手机　号码,说　明\n", true, 1, 0, 2},
      {"the first number word wins", "Tel,Mobile,Note,Notes\n", true, 0, kNoColumn, 2},
      {"a first data row that looks like a header", "客户名称,13800138000\n王五,13800138001\n",
       false, 1, 0, kNoColumn},
      {"no header", "张三,13800138000,老客户\n王五,13900139000,新客户\n", false, 1, 0, kNoColumn},
      {"serials are no numbers", "1,张三,13800138000\n2,,13800138001\n3,王五,13800138002\n", false,
       2, 1, kNoColumn},
      {"rounded numbers are a number column", "张三,1.38E+10\n", false, 1, 0, kNoColumn},
      {"no number column", "张三,老客户\n王五,123\n", false, kNoColumn, kNoColumn, kNoColumn},
  };
  for (const Case& c : cases) {
    const Imported imported = ImportCsv(c.csv);
    const TableColumns& columns = imported.summary.columns;
    EXPECT_EQ(imported.summary.error, TableError::kNone) << c.what;
    EXPECT_EQ(columns.header, c.header) << c.what;
    EXPECT_EQ(columns.number, c.number) << c.what;
    EXPECT_EQ(columns.name, c.name) << c.what;
    EXPECT_EQ(columns.remark, c.remark) << c.what;
    if (c.number == kNoColumn) {
      EXPECT_TRUE(imported.rows.empty()) << c.what;
    }
  }
}

// The guess is made on the first rows only; the rows held back for it come
// out in order, none lost, the later ones as they come.
TEST(TableColumns, GuessesOnTheFirstRowsAndKeepsThemAll) {
  // The first 100 rows put a name in column 0 and the last 150 put digits there. The guess comes
  // from the early rows, so column 0 stays the name: row 150 keeps "12345678" as its name.
  std::string csv;
  for (int i = 0; i < 250; ++i)
    csv += (i < 100 ? "王五," : "12345678,") + std::to_string(13800000000 + i) + "\n";
  const Imported imported = ImportCsv(csv);
  EXPECT_EQ(imported.summary.columns.number, 1u);
  EXPECT_EQ(imported.summary.columns.name, 0u);
  ASSERT_EQ(imported.rows.size(), 250u);
  for (int i = 0; i < 250; ++i)
    EXPECT_EQ(imported.rows[static_cast<std::size_t>(i)].number, std::to_string(13800000000 + i));
  EXPECT_EQ(imported.rows[150].name, "12345678");
}

TEST(TableImporter, MakesListRows) {
  // Row 3's name is a four-byte GB18030 character that kToGbk cannot hold, so it becomes "?". Its
  // 1.38E+10 is a rounded number, so the row is marked bad and is the one bad number. Row 2, with
  // no number, is still imported as a row.
  const Imported imported = ImportCsv(
      "\xD0\xF2\xBA\xC5,\xD0\xD5\xC3\xFB,\xB5\xE7\xBB\xB0,\xB1\xB8\xD7\xA2\r\n"  // 序号,姓名,电话,备注
                                                                                 // in GBK
      "1,\xD5\xC5\xC8\xFD,13800138000,\xC0\xCF\xBF\xCD\xBB\xA7\r\n"
      "2,\xCD\xF5\xCE\xE5,,\xC0\xCF\xBF\xCD\xBB\xA7\r\n"
      "3,\x95\x34\xB2\x35,1.38E+10\r\n"
      "4,,=\"0755123\",\"a,\"\"b\"\"\"\r\n");
  EXPECT_EQ(imported.summary.rows, 4u);
  EXPECT_EQ(imported.summary.badNumbers, 1u);
  const std::vector<ListRow> rows = {
      {"13800138000", "张三", "老客户", false},
      {"", "", "", false},
      {"1.38E+10", "?", "", true},  // a name GBK cannot hold
      {"0755123", "", "a,\"b\"", false},
  };
  EXPECT_EQ(imported.rows, rows);
}

TEST(TableImporter, RefusesMoreDataRowsThanASheetHolds) {
  class CountingRows : public ImportedRowSink {
   public:
    bool Row(const ImportedRow&) override { return true; }
  } rows;
  const auto import = [&rows](const std::string& csv) {
    TableImporter importer(kToGbk, rows);
    return importer.Finish(ReadCsvBytes(csv, kDecodePairs, importer));
  };
  std::string csv = "电话\n";
  for (std::size_t i = 0; i < kMaxTableDataRows; ++i) csv += "1\n";
  EXPECT_EQ(import(csv).error, TableError::kNone);
  csv += "1\n";
  const TableImportSummary tooMany = import(csv);
  EXPECT_EQ(tooMany.error, TableError::kTooManyRows);
  EXPECT_EQ(tooMany.errorRow, kMaxTableDataRows + 2);
}

// Counts are printed with thousands separators. A column is named by its header text, or by a
// position counted from 1 when there is no header. Columns come from real ImportCsv guesses.
TEST(ImportTexts, SayWhatWasTakenAndWhy) {
  TableImportSummary summary;
  summary.rows = 1000;
  summary.columns = ImportCsv("电话,客户名称,备注\n").summary.columns;
  EXPECT_EQ(GbkToUtf8(TableImportSummaryText(summary, kToGbk)),
            "导入 1,000 行：号码取自「电话」列，姓名取自「客户名称」列，备注取自「备注」列");

  summary.columns = ImportCsv("张三,13800138000\n").summary.columns;
  summary.rows = 1234567;
  summary.badNumbers = 3;
  EXPECT_EQ(GbkToUtf8(TableImportSummaryText(summary, kToGbk)),
            "导入 1,234,567 行：号码取自第 2 列，姓名取自第 1 列；其中 3 行号码有误"
            "（以科学计数法保存或超过 15 位，数字已不全），不会拨打");

  // The file name is given in GBK, as every other text here. A row of 0 leaves out the row part of
  // the message. The no-number-column text is checked only for its opening, since rfind at
  // position 0 tests a prefix.
  const std::string file = "\xBF\xCD\xBB\xA7.csv";  // 客户.csv
  EXPECT_EQ(GbkToUtf8(CannotReadText(file, TableError::kUnclosedQuote, 2)),
            "无法读取「客户.csv」：引号没有结束（第 2 行）");
  EXPECT_EQ(GbkToUtf8(CannotReadText(file, TableError::kCannotOpen, 0)),
            "无法读取「客户.csv」：文件打不开或读不出");
  EXPECT_EQ(GbkToUtf8(NoNumberColumnText(file)).rfind("未导入「客户.csv」：找不到号码列", 0), 0u);
}

}  // namespace csv_import_test
}  // namespace dialer
