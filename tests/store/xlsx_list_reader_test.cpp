// The .xlsx list reader over real minizip and expat: workbooks made byte by
// byte here (so a part can be damaged or hostile exactly where a test wants),
// one written by libxlsxwriter, and those openpyxl writes
// (openpyxl_lists.py hands them over).
#include "store/xlsx_list_reader.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/platform_calls.h"
#include "common/temp_dir.h"
#include "store/utf8_path.h"
#include "store/zip_fixture.h"

namespace dialer {
namespace xlsx_list_reader_test {

using store::XlsxLimits;
using test::ZipEntry;

// A sheet for Workbook: its tab name and the raw XML that goes inside its sheetData.
struct Sheet {
  std::string name;
  std::string cells;  // the <sheetData> content
};

// The cells are pasted in unescaped, so a test can hand over broken or hostile markup and have it
// land in a real sheet part.
std::string SheetXml(const std::string& cells) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
         "<sheetData>" +
         cells + "</sheetData></worksheet>";
}

// Each item is the inner XML of one si, either a plain t or a run of r elements. No count
// attributes are written, so the reader has to count the items itself.
std::string SharedStringsXml(const std::vector<std::string>& items) {
  std::string xml = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  for (const std::string& item : items) xml += "<si>" + item + "</si>";
  return xml + "</sst>";
}

// A workbook whose sheets sit at sheets/N.xml, in reverse order in the zip,
// so that only the workbook and its relationships tell the order.
std::vector<ZipEntry> Workbook(const std::vector<Sheet>& sheets,
                               const std::vector<std::string>& shared = {}) {
  // Relationship ids run rId7, rId8, … while sheetId runs 1, 2, …, so neither id matches a sheet's
  // position and the reader has to follow r:id through the relationships.
  std::string book =
      R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
  std::string rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  std::vector<ZipEntry> entries;
  // Targets alternate by index. Sheet 0 gets the relative "sheets/0.xml" and sheet 1 the absolute
  // "/xl/sheets/1.xml". Both must resolve to the same xl/sheets/N.xml entry.
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string id = "rId" + std::to_string(i + 7);
    book += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + std::to_string(i + 1) +
            "\" r:id=\"" + id + "\"/>";
    rels += "<Relationship Id=\"" + id + "\" Type=\"" + type + "worksheet\" Target=\"" +
            (i % 2 == 0 ? "sheets/" : "/xl/sheets/") + std::to_string(i) + ".xml\"/>";
    // Inserting at the front reverses the sheets in the zip, so e[0] is the last sheet. In a
    // one-sheet workbook that is the only sheet, which the damage cases below edit.
    entries.insert(entries.begin(),
                   {"xl/sheets/" + std::to_string(i) + ".xml", SheetXml(sheets[i].cells)});
  }
  // The sharedStrings relationship is always written, even when no strings part follows. Its
  // relative target resolves to xl/strings.xml.
  rels += "<Relationship Id=\"rIdS\" Type=\"" + type + "sharedStrings\" Target=\"strings.xml\"/>";
  // Appended after the sheets, so with one sheet and no shared strings the order is sheet,
  // workbook, relationships. e[1] is workbook.xml, and pop_back drops the relationships.
  entries.push_back({"xl/workbook.xml", book + "</sheets></workbook>"});
  entries.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
  if (!shared.empty()) entries.push_back({"xl/strings.xml", SharedStringsXml(shared)});
  return entries;
}

// Keeps every row it is handed, copying each cell's text into an owned string so the rows stay
// readable after the read returns. It returns true for every row.
class Rows final : public TableSink {
 public:
  // Rows arrive in sheet order, one call per row, including empty rows that are absent from the
  // sheet.
  bool Row(std::span<const TableCell> cells) override {
    HeldRow& row = rows.emplace_back();
    for (const TableCell& cell : cells) row.push_back({std::string(cell.text), cell.kind});
    return true;
  }
  std::vector<HeldRow> rows;
};

// A row as "text/kind|text/kind", kinds as E T N R; a rounded number's text
// as ~ when only its kind is known.
std::string Show(const HeldRow& row, bool hideRounded = false) {
  std::string shown;
  for (const HeldCell& cell : row) {
    if (!shown.empty()) shown += '|';
    shown += (hideRounded && cell.kind == CellKind::kRoundedNumber ? "~" : cell.text) + "/" +
             "ETNR"[static_cast<int>(cell.kind)];
  }
  return shown;
}

std::vector<std::string> Show(const std::vector<HeldRow>& rows) {
  std::vector<std::string> shown;
  for (const HeldRow& row : rows) shown.push_back(Show(row));
  return shown;
}

// What a read gave: the outcome and the rows as Show renders them.
struct Read {
  TableFileOutcome outcome;
  std::vector<std::string> rows;
};

// The default chooser accepts any sample, so the first sheet it is offered is taken. The default
// token never stops.
Read ReadFile(
    const std::filesystem::path& path, const XlsxLimits& limits = {},
    const SheetChooser& choose = [](std::span<const HeldRow>) { return true; },
    std::stop_token stop = {}) {
  XlsxListReader reader(limits);
  Rows sink;
  Read read;
  read.outcome = reader.Read(path, test::OpenForReading, choose, sink, stop);
  read.rows = Show(sink.rows);
  return read;
}

// Writes the bytes to list.xlsx in a fresh temporary folder and reads that file with the given
// limits.
Read ReadBytes(const std::string& bytes, const XlsxLimits& limits = {}) {
  test::TempDir dir;
  return ReadFile(dir.Write("list.xlsx", bytes), limits);
}

// A number cell is read from the text in its v element, not from any display format. Integers that
// are exact come out as kNumber, with exponents expanded and zero fractions dropped, so
// "1.3800138E10" becomes "13800138000". Fractions, 16 or more digits and huge exponents keep their
// text as kRoundedNumber, while 15 digits are still exact. Anything that does not parse whole
// stays text.
TEST(XlsxNumberCell, NumbersAsWrittenNotAsShown) {
  const struct {
    const char* written;
    const char* text;
    CellKind kind;
  } cases[] = {
      {"13800138000", "13800138000", CellKind::kNumber},
      {"8613800138000", "8613800138000", CellKind::kNumber},
      {"1.3800138E10", "13800138000", CellKind::kNumber},
      {"1.3800138e+10", "13800138000", CellKind::kNumber},
      {"13800138000.0", "13800138000", CellKind::kNumber},
      {"123456789012345", "123456789012345", CellKind::kNumber},
      {"0.000", "0", CellKind::kNumber},
      {"-42", "-42", CellKind::kNumber},
      {"1234567890123456", "1234567890123456", CellKind::kRoundedNumber},
      {"1.38E+20", "1.38E+20", CellKind::kRoundedNumber},
      {"1.5", "1.5", CellKind::kRoundedNumber},
      {"12.50", "12.50", CellKind::kRoundedNumber},
      {"1E-3", "1E-3", CellKind::kRoundedNumber},
      {"1E999999999999", "1E999999999999", CellKind::kRoundedNumber},
      {"13800138000abc", "13800138000abc", CellKind::kText},
      {".", ".", CellKind::kText},
      {"1E", "1E", CellKind::kText},
  };
  // The written form goes into each failure message so a failing case can be told apart.
  for (const auto& c : cases) {
    const HeldCell cell = store::XlsxNumberCell(c.written);
    EXPECT_EQ(cell.text, c.text) << c.written;
    EXPECT_EQ(cell.kind, c.kind) << c.written;
  }
}

// Row 2 is absent and reads as an empty row. A cell without r, like the boolean in row 4, takes
// the column after the previous one (B4), and the gap to D4 is filled with an empty C4. A
// formula's cached v is read, not its f. A boolean 1 reads as the text TRUE, and an error value
// reads as text.
TEST(XlsxListReader, CellsOfEveryKindInTheirRowsAndColumns) {
  const std::string cells =
      R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
      R"(<c r="C1" t="inlineStr"><is><t>备注</t></is></c></row>)"
      // Row 2 skipped; B3 empty, C3 held as a styled cell with no value.
      R"(<row r="3"><c r="A3" t="s"><v>2</v></c><c r="C3" s="1"/><c r="D3"><v>1.3800138E10</v></c></row>)"
      R"(<row r="4" spans="1:4"><c r="A4" t="str"><f>CONCAT("0","10")</f><v>010</v></c>)"
      R"(<c t="b"><v>1</v></c><c r="D4"><v>13800138000</v></c><c r="E4" t="inlineStr">)"
      R"(<is><r><t>富</t></r><r><rPr><b/></rPr><t xml:space="preserve">文本 </t></r></is></c></row>)"
      R"(<row r="5"><c r="B5" t="s"><v>3</v></c><c r="C5"><v>1.5</v></c>)"
      R"(<c r="AA5" t="e"><v>#N/A</v></c></row>)";
  // Index 3 is rich text: its two runs join into one string, and the rPh phonetic run is dropped.
  const std::vector<std::string> shared = {
      "<t>姓名</t>", "<t>电话</t>", "<t>0138001380</t>",
      // Runs joined; the phonetic guide left out, as Excel shows the cell.
      R"(<r><t>王</t></r><r><t>五</t></r><rPh sb="0" eb="1"><t>おう</t></rPh>)"};
  test::TempDir dir;
  // Recognised by content, whatever the name.
  const auto path = dir.Write("客户名单.dat", test::MakeZip(Workbook({{"名单", cells}}, shared)));
  // The ".dat" name shows recognition looks at the bytes, not the extension.
  EXPECT_EQ(XlsxListReader().Recognise(path, test::OpenForReading), TableFileKind::Table);
  const Read read = ReadFile(path);
  EXPECT_EQ(read.outcome.failure, TableError::kNone) << read.outcome.detail;
  EXPECT_EQ(read.outcome.sheetName, "名单");
  // Row 2 counts even though the sheet never mentions it.
  EXPECT_EQ(read.outcome.rows, 5u);
  std::vector<std::string> want = {
      "姓名/T|电话/T|备注/T",
      "",
      "0138001380/T|/E|/E|13800138000/N",
      "010/T|TRUE/T|/E|13800138000/N|富文本 /T",
      "/E|王五/T|1.5/R",
  };
  // The 23 empty cells between C5 and AA5.
  for (int i = 0; i < 23; ++i) want[4] += "|/E";
  // AA is column 27 and C is column 3, so columns 4 to 26 give the 23 empty cells, and the error
  // text lands after them.
  want[4] += "|#N/A/T";
  EXPECT_EQ(read.rows, want);
}

// The chooser is offered sheets in workbook order, each with at most kSampledRows of its first
// rows. The one-row notes sheet samples 1 row, and the 250-row sheet samples kSampledRows. The
// third sheet is never offered because the second was taken, and the taken sheet is then delivered
// whole rather than only its sample.
TEST(XlsxListReader, TheChooserSeesEachSheetsFirstRowsAndTheTakenSheetComesWhole) {
  std::string numbers;
  // Values 13800000001 to 13800000250, all 11-digit integers, so each reads as kNumber.
  for (int r = 1; r <= 250; ++r)
    numbers += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
               std::to_string(13800000000 + r) + "</v></c></row>";
  const auto bytes = test::MakeZip(
      Workbook({{"说明", R"(<row r="1"><c t="inlineStr"><is><t>readme</t></is></c></row>)"},
                {"号码", numbers},
                {"later", numbers}}));
  test::TempDir dir;
  const auto path = dir.Write("list.xlsx", bytes);
  std::vector<std::size_t> sampled;
  const Read read = ReadFile(path, {}, [&sampled](std::span<const HeldRow> rows) {
    sampled.push_back(rows.size());
    // Checking for an empty sample first keeps rows[0] in range. The notes sheet fails the test
    // because its first cell is text.
    return !rows.empty() && rows[0][0].kind == CellKind::kNumber;
  });
  EXPECT_EQ(read.outcome.failure, TableError::kNone) << read.outcome.detail;
  EXPECT_EQ(sampled, (std::vector<std::size_t>{1, kSampledRows}));
  EXPECT_EQ(read.outcome.sheetName, "号码");
  ASSERT_EQ(read.rows.size(), 250u);
  for (int r = 1; r <= 250; ++r)
    ASSERT_EQ(read.rows[static_cast<std::size_t>(r - 1)], std::to_string(13800000000 + r) + "/N");

  // A chooser that refuses everything is not a failure. The outcome has no sheet name and no rows
  // are delivered.
  const Read none = ReadFile(path, {}, [](std::span<const HeldRow>) { return false; });
  EXPECT_EQ(none.outcome.failure, TableError::kNone);
  EXPECT_EQ(none.outcome.sheetName, "");
  EXPECT_TRUE(none.rows.empty());
}

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Each case alters one part of a one-sheet workbook (e[0] the sheet, e[1] the workbook, the last
// entry the relationships). Each must fail with its own reason.
TEST(XlsxListReader, HostileAndDamagedFilesAreRefusedWithTheirReason) {
  const std::string row = R"(<row r="1"><c r="A1"><v>13800138000</v></c></row>)";
  const auto plain = [&row] { return Workbook({{"S", row}}); };
  // Builds the plain entries, lets the case change them in place, then zips the result.
  const auto with = [&](auto change) {
    std::vector<ZipEntry> entries = plain();
    change(entries);
    return test::MakeZip(entries);
  };
  // Replaces only the sheet's content, keeping the workbook and relationships intact.
  const auto sheetOf = [](std::string cells) {
    return [cells](std::vector<ZipEntry>& e) { e[0].bytes = SheetXml(cells); };
  };
  const std::string whole = test::MakeZip(plain());
  // With these limits, 4 rows exceed 3, three shared strings exceed 2, and an 11-character string
  // exceeds 10 bytes. Two rows reaching AZ (column 52) need 104 cells, over 100. Three workbook
  // entries plus two extras make 5, over 4.
  XlsxLimits small;
  small.rows = 3;
  small.sharedStrings = 2;
  small.sharedStringBytes = 10;
  small.cells = 100;
  small.zipEntries = 4;
  // A DOCTYPE declaring entities, where lol2 expands to four copies of lol. It must be refused as
  // forbidden markup before anything expands.
  const std::string laughs =
      R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;">]>)"
      R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>&lol2;</t></is></c></row></sheetData></worksheet>)";
  const struct {
    const char* what;
    std::string bytes;
    TableError failure;
    XlsxLimits limits = {};
  } cases[] = {
      {"cut in half", whole.substr(0, whole.size() / 2), TableError::kDamaged},
      {"cut before its directory's end", whole.substr(0, whole.size() - 5), TableError::kDamaged},
      {"no zip at all", "序号,电话\n1,13800138000\n", TableError::kDamaged},
      {"a wrong CRC", with([](auto& e) { e[0].wrongCrc = true; }), TableError::kDamaged},
      {"an encrypted entry", with([](auto& e) { e[0].encryptedFlag = true; }),
       TableError::kEncrypted},
      {"an OLE compound file",
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
       TableError::kEncrypted},
      {"no workbook relationships", with([](auto& e) { e.pop_back(); }), TableError::kDamaged},
      {"broken XML", with(sheetOf("<row><c><v>1</v></row>")), TableError::kDamaged},
      {"a DOCTYPE", with([](auto& e) { e[1].bytes.insert(21, "<!DOCTYPE workbook>"); }),
       TableError::kForbiddenMarkup},
      {"entities that multiply", with([&laughs](auto& e) { e[0].bytes = laughs; }),
       TableError::kForbiddenMarkup},
      {"a bomb: 8 MB of spaces",
       with([](auto& e) { e[0].bytes = SheetXml(std::string(8 << 20, ' ')); }),
       TableError::kTooLarge},
      {"a row past Excel's last", with(sheetOf(R"(<row r="1048577"><c><v>1</v></c></row>)")),
       TableError::kTooManyRows},
      {"rows past the limit, numbered by their order",
       with(sheetOf(Repeated("<row><c><v>1</v></c></row>", 4))), TableError::kTooManyRows, small},
      {"a column past Excel's last", with(sheetOf(R"(<row><c r="XFE1"><v>1</v></c></row>)")),
       TableError::kDamaged},
      {"far cells past the cell budget",
       with(sheetOf(R"(<row><c r="AZ1"><v>1</v></c></row><row><c r="AZ2"><v>1</v></c></row>)")),
       TableError::kTooLarge, small},
      {"a shared string that is not there", with(sheetOf(R"(<row><c t="s"><v>0</v></c></row>)")),
       TableError::kDamaged},
      {"too many shared strings",
       test::MakeZip(Workbook({{"S", row}}, {"<t>a</t>", "<t>b</t>", "<t>c</t>"})),
       TableError::kTooLarge, small},
      {"shared strings past their bytes",
       test::MakeZip(Workbook({{"S", row}}, {"<t>0123456789A</t>"})), TableError::kTooLarge, small},
      {"more entries than a workbook has", with([](auto& e) {
         e.push_back({"a", ""});
         e.push_back({"b", ""});
       }),
       TableError::kTooLarge, small},
  };
  // Every refusal must also carry a detail, not just an error code.
  for (const auto& c : cases) {
    const Read read = ReadBytes(c.bytes, c.limits);
    EXPECT_EQ(read.outcome.failure, c.failure) << c.what << ": " << read.outcome.detail;
    EXPECT_FALSE(read.outcome.detail.empty()) << c.what;
  }
}

// Recognition sorts files by content, with the name mattering only for the compound-file header.
// The same header is encrypted under .xlsx, not a table under .xls, and encrypted under any name
// once the 32-byte name follows it. A workbook cut to 60 bytes still counts as a table, while a
// zip with no workbook does not.
TEST(XlsxListReader, WhatIsAndIsNotAWorkbook) {
  const std::string workbook = test::MakeZip(Workbook({{"S", ""}}));
  const std::string ole =
      std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0');
  const struct {
    const char* name;
    std::string bytes;
    TableFileKind kind;
  } cases[] = {
      {"numbers.txt", "13800138000\n", TableFileKind::NotTable},
      {"list.txt", workbook, TableFileKind::Table},
      {"other.zip", test::MakeZip({{"readme.txt", "hi"}}), TableFileKind::NotTable},
      // A cut workbook is still one, so that its reading says it is damaged.
      {"cut.xlsx", workbook.substr(0, 60), TableFileKind::Table},
      {"locked.xlsx", ole, TableFileKind::EncryptedTable},
      {"old.xls", ole, TableFileKind::NotTable},
      {"locked.bin", ole + std::string("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32),
       TableFileKind::EncryptedTable},
      {"empty.xlsx", "", TableFileKind::NotTable},
  };
  test::TempDir dir;
  for (const auto& c : cases)
    EXPECT_EQ(XlsxListReader().Recognise(dir.Write(c.name, c.bytes), test::OpenForReading), c.kind)
        << c.name;
  // A missing file is simply not a table when recognising, but reading it reports kCannotOpen.
  EXPECT_EQ(XlsxListReader().Recognise(dir.Path() / "missing.xlsx", test::OpenForReading),
            TableFileKind::NotTable);
  EXPECT_EQ(ReadFile(dir.Path() / "missing.xlsx").outcome.failure, TableError::kCannotOpen);
}

// The stop is requested before the read starts, so even this one-row workbook must end as kStopped
// rather than deliver its row.
TEST(XlsxListReader, AStopEndsTheRead) {
  test::TempDir dir;
  const auto path =
      dir.Write("list.xlsx", test::MakeZip(Workbook({{"S", "<row><c><v>1</v></c></row>"}})));
  std::stop_source stop;
  stop.request_stop();
  const SheetChooser any = [](std::span<const HeldRow>) { return true; };
  EXPECT_EQ(ReadFile(path, {}, any, stop.get_token()).outcome.failure, TableError::kStopped);
}

// A list as libxlsxwriter writes it: shared strings, numbers as doubles,
// a Chinese file name.
TEST(XlsxListReader, AListWrittenByLibxlsxwriter) {
  // A real writer's output: it places shared strings and numbers as doubles in its own part
  // layout, under a Chinese file name passed through Utf8Path.
  test::TempDir dir;
  const auto path = dir.Path() / "客户.xlsx";
  lxw_workbook* book = workbook_new(store::Utf8Path(path).c_str());
  ASSERT_NE(book, nullptr);
  lxw_worksheet* notes = workbook_add_worksheet(book, "说明");
  worksheet_write_string(notes, 0, 0, "导入前请核对", nullptr);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "客户");
  const char* header[] = {"序号", "姓名", "电话", "备注"};
  for (int c = 0; c < 4; ++c)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), header[c], nullptr);
  worksheet_write_number(sheet, 1, 0, 1, nullptr);
  worksheet_write_string(sheet, 1, 1, "王五", nullptr);
  worksheet_write_number(sheet, 1, 2, 13800138000.0, nullptr);
  worksheet_write_string(sheet, 1, 3, "老客户", nullptr);
  worksheet_write_number(sheet, 2, 0, 2, nullptr);
  worksheet_write_string(sheet, 2, 1, "赵六", nullptr);
  worksheet_write_string(sheet, 2, 2, "013800138000", nullptr);
  worksheet_write_number(sheet, 3, 0, 3, nullptr);
  worksheet_write_number(sheet, 3, 2, 8613800138000.0, nullptr);
  worksheet_write_string(sheet, 3, 3, "晚上打", nullptr);
  worksheet_write_number(sheet, 4, 0, 4, nullptr);
  worksheet_write_number(sheet, 4, 2, 1.2345678901234567e19, nullptr);
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

  // The chooser wants more than one sampled row, which skips the one-row notes sheet.
  const Read read =
      ReadFile(path, {}, [](std::span<const HeldRow> rows) { return rows.size() > 1; });
  EXPECT_EQ(read.outcome.failure, TableError::kNone) << read.outcome.detail;
  EXPECT_EQ(read.outcome.sheetName, "客户");
  ASSERT_EQ(read.rows.size(), 5u);
  EXPECT_EQ(read.rows[0], "序号/T|姓名/T|电话/T|备注/T");
  // The double 13800138000.0 reads back as an exact integer, while the leading zero of
  // 013800138000 survives only because it was written as a string.
  EXPECT_EQ(read.rows[1], "1/N|王五/T|13800138000/N|老客户/T");
  EXPECT_EQ(read.rows[2], "2/N|赵六/T|013800138000/T");
  // Row 3 has no name cell, so B shows as empty. Row 2 ends at column C, with no trailing empty
  // cell.
  EXPECT_EQ(read.rows[3], "3/N|/E|8613800138000/N|晚上打/T");
  // 1.2345678901234567e19 is beyond exact integers, so only its row's first cell and its final
  // kind R are checked, not its text.
  EXPECT_EQ(read.rows[4].substr(0, 4), "4/N|");
  EXPECT_EQ(read.rows[4].back(), 'R');
}

// Lists openpyxl wrote, with what each should read as (openpyxl_lists.py):
// expected.txt holds "file<TAB>sheet<TAB>rows" lines, the rows as Show gives
// them with RS (0x1E) between them.
TEST(XlsxListReader, ListsWrittenByOpenpyxl) {
  // The test is skipped unless the script sets this folder. If expected.txt is missing or empty,
  // the loop never runs and the final count check fails.
  const char* given = std::getenv("DIALER_OPENPYXL_LISTS");
  if (given == nullptr) GTEST_SKIP() << "run through openpyxl_lists.py";
  const std::filesystem::path folder = std::filesystem::u8path(given);
  std::ifstream expected(folder / "expected.txt", std::ios::binary);
  std::string line;
  int files = 0;
  while (std::getline(expected, line)) {
    std::istringstream fields(line);
    std::string name, sheet, rows;
    std::getline(fields, name, '\t');
    std::getline(fields, sheet, '\t');
    std::getline(fields, rows);
    // The sheet with a long number in its first rows.
    const SheetChooser numbers = [](std::span<const HeldRow> first) {
      for (const HeldRow& row : first)
        for (const HeldCell& cell : row)
          if (cell.kind == CellKind::kNumber && cell.text.size() >= 7) return true;
      return false;
    };
    Rows sink;
    const TableFileOutcome outcome = XlsxListReader().Read(folder / std::filesystem::u8path(name),
                                                           test::OpenForReading, numbers, sink, {});
    EXPECT_EQ(outcome.failure, TableError::kNone) << name << ": " << outcome.detail;
    EXPECT_EQ(outcome.sheetName, sheet) << name;
    std::string joined;
    for (std::size_t i = 0; i < sink.rows.size(); ++i)
      joined += (i == 0 ? "" : "\x1e") + Show(sink.rows[i], true);
    EXPECT_EQ(joined, rows) << name;
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace xlsx_list_reader_test
}  // namespace dialer
