// Number files imported into the row store: the line rules, the encodings
// recognised by their mark, and files that cannot be read.
#include "core/numbers/number_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/platform_calls.h"
#include "common/temp_dir.h"
#include "core/numbers/row_store.h"
#include "unit_support.h"

namespace dialer {
namespace number_file_test {

using namespace std::string_literals;
using test::Hex;
namespace fs = std::filesystem;

// Stands in for the toolkit's converter: ASCII as is, 中张三 as their GBK
// bytes, anything else "?", one for a whole surrogate pair.
Text FakeUtf16ToGbk(std::u16string_view units) {
  // Each UTF-16 unit becomes at most one output piece. For a lead unit followed by a trail unit,
  // the trail is skipped, so u"1\U0001F600" (0x31, 0xD83D, 0xDE00) becomes "1?".
  Text text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit < 0x80)
      text.push_back(static_cast<char>(unit));
    else if (unit == u'\u4E2D')
      text += "\xD6\xD0";
    else if (unit == u'\u5F20')
      text += "\xD5\xC5";
    else if (unit == u'\u4E09')
      text += "\xC8\xFD";
    else
      text.push_back('?');
    // Masking with 0xFC00 puts units 0xD800–0xDBFF in the lead range and 0xDC00–0xDFFF in the
    // trail range. A lead at the end, or one followed by anything else, gives its own "?", and the
    // next unit is converted by itself.
    if ((unit & 0xFC00) == 0xD800 && i + 1 < units.size() && (units[i + 1] & 0xFC00) == 0xDC00) ++i;
  }
  // The result holds only ASCII bytes, the three two-byte GBK pairs and "?", so every expected row
  // in the tables can be written from those pieces.
  return text;
}

std::string Utf16(std::u16string_view units, bool littleEndian) {
  std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF);
    // The shift leaves the unit's upper eight bits; narrowing them to char keeps the byte as it
    // is.
    const char high = static_cast<char>(unit >> 8);
    bytes += littleEndian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

// Prefixes the three-byte UTF-8 mark, so Utf8("") is a file holding the mark and nothing else.
std::string Utf8(std::string_view bytes) { return "\xEF\xBB\xBF" + std::string(bytes); }

using test::TempDir;

// Collects the NumberColumn text of every row in row order, so that a whole store can be compared
// against a case's list in one expectation.
TextList Numbers(const RowStore& store) {
  TextList numbers;
  for (int row = 0; row < store.RowCount(); ++row)
    numbers.push_back(store.CellText(row, NumberColumn));
  return numbers;
}

// One file to import: `name` labels the generated test, `bytes` is the exact file content (the "s"
// literals keep embedded zero bytes), and `numbers` lists the expected rows.
struct ImportCase {
  const char* name;
  std::string bytes;
  TextList numbers;
};

// gtest calls this to print a parameter, so a failure shows the case's name instead of a dump of
// its bytes.
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

class ImportNumberFileTest : public testing::TestWithParam<ImportCase> {};

TEST_P(ImportNumberFileTest, OneRowPerLineWithSerialsFromOne) {
  const ImportCase& c = GetParam();
  TempDir dir;
  RowStore store;
  // The file is written fresh into a temporary folder for each case and read through the test's
  // opener and the fake GBK converter.
  const int added = ImportNumberFile(store, dir.Write("numbers.txt", c.bytes), test::OpenForReading,
                                     FakeUtf16ToGbk);
  // The returned count must equal the number of rows added. For an empty file it is 0.
  EXPECT_EQ(added, static_cast<int>(c.numbers.size()));
  EXPECT_EQ(Numbers(store), c.numbers);
  // Each imported row has serial row+1 as text, starting at "1", and an empty status and mark.
  for (int row = 0; row < store.RowCount(); ++row) {
    EXPECT_EQ(store.CellText(row, SerialColumn), std::to_string(row + 1));
    EXPECT_EQ(store.CellText(row, StatusColumn), "");
    EXPECT_EQ(store.CellText(row, MarkColumn), "");
  }
}

// CRLF and LF both end a line, and a lone CR stays in the text. A final line end adds no empty row
// after it, so "111\r\n\r\n" gives "111" then "". A zero byte or zero character ends the text. A
// leading mark selects UTF-8 or UTF-16; otherwise the bytes are kept as GBK, and a lead byte pairs
// with whatever byte follows it.
const ImportCase kImportCases[] = {
    ImportCase{"CrLfNoFinalEnd", "111\r\n222\r\n333", {"111", "222", "333"}},
    ImportCase{"CrLfFinalEnd", "111\r\n222\r\n333\r\n", {"111", "222", "333"}},
    ImportCase{"EmptyLineAtStart", "\r\n111", {"", "111"}},
    ImportCase{"EmptyLineInMiddle", "111\r\n\r\n222", {"111", "", "222"}},
    ImportCase{"EmptyLineAtEnd", "111\r\n\r\n", {"111", ""}},
    ImportCase{"OnlyCrLf", "\r\n", {""}},
    ImportCase{"EmptyFile", "", {}},
    ImportCase{"LineFeedsOnly", "111\n222\n", {"111", "222"}},
    ImportCase{"OnlyLineFeed", "\n", {""}},
    ImportCase{"EmptyLinesByLineFeed", "\n\n111\n\n", {"", "", "111", ""}},
    ImportCase{"MixedCrLfAndLf", "111\r\n222\n333\r\n\n444", {"111", "222", "333", "", "444"}},
    ImportCase{"LoneCrStays", "111\r222\r\n333\r", {"111\r222", "333\r"}},
    ImportCase{"CrBeforeCrLf", "1\r\r\n2", {"1\r", "2"}},
    ImportCase{"SpacesAndTabsStay", " 1 \t\r\n\t2", {" 1 \t", "\t2"}},
    ImportCase{"DuplicatesAllImported", "5\r\n5\r\n5", {"5", "5", "5"}},
    ImportCase{"ZeroByteInMiddle",
               "111\r\n2\0"
               "22\r\n"s,
               {"111", "2"}},
    ImportCase{"ZeroByteFirst",
               "\0"
               "111"s,
               {}},
    ImportCase{"Utf8Ascii", Utf8("111\r\n222"), {"111", "222"}},
    ImportCase{"Utf8Chinese", Utf8("张三\r\n中1"), {Hex("D5 C5 C8 FD"), Hex("D6 D0 31")}},
    ImportCase{"Utf8NotInGbk", Utf8("1한2"), {"1?2"}},
    ImportCase{"Utf8PairStaysOneCharacter", Utf8("1\U0001F600\r\n2"), {"1?", "2"}},
    ImportCase{"Utf8LineEnds", Utf8("张\r\n\r\n1\n三\r\n"), {Hex("D5 C5"), "", "1", Hex("C8 FD")}},
    ImportCase{"Utf8ZeroCharacterEndsText",
               Utf8("1\r\n三\0"
                    "\r\n3"s),
               {"1", Hex("C8 FD")}},
    ImportCase{"Utf8ZeroCutsCharacter",
               Utf8("1\xE4\xB8\0"
                    "2"s),
               {"1?"}},
    ImportCase{"Utf8CutCharacterLeavesLineEnd", Utf8("1\xE4\r\n\xE4\xB8\n2"), {"1?", "?", "2"}},
    ImportCase{"Utf8MarkOnly", Utf8(""), {}},
    ImportCase{"Utf8MarkOnlyInsideText", "1\xEF\xBB\xBF", {"1\xEF\xBB\xBF"}},
    ImportCase{"Utf16LittleEndian",
               Utf16(u"111\r\n\u4E2D22\r\n", true),
               {"111",
                "\xD6\xD0"
                "22"}},
    ImportCase{"Utf16BigEndian",
               Utf16(u"111\n\u4E2D22", false),
               {"111",
                "\xD6\xD0"
                "22"}},
    ImportCase{"Utf16UnknownCharacter", Utf16(u"1\u00E9", true), {"1?"}},
    ImportCase{"Utf16ZeroCharacterEndsText", Utf16(u"1\r\n2\u0000\r\n3", true), {"1", "2"}},
    ImportCase{"Utf16OddByteDropped", Utf16(u"12", true) + "3", {"12"}},
    ImportCase{"Utf16MarkOnly", "\xFF\xFE", {}},
    ImportCase{"GbkCharactersBeforeLineEnd", "\xB2\xA6\r\n\xBA\xC5", {"\xB2\xA6", "\xBA\xC5"}},
    // An unpaired lead byte takes the CR as its second byte: that line end
    // is not seen, and the LF after the hidden CR does not end it either.
    ImportCase{"LeadByteHidesCrLf", "12\x81\r\n34\r\n56", {"12\x81\r\n34", "56"}},
    ImportCase{"LeadByteHidesLf", "12\x81\n34\n56", {"12\x81\n34", "56"}},
    ImportCase{"LeadByteLast", "12\r\n3\x81", {"12", "3\x81"}},
    ImportCase{
        "BytesThatAreNotGbk", "\x80\xFF\r\n\xFF\xFF\xFF\r\n1", {"\x80\xFF", "\xFF\xFF\xFF\r\n1"}},
    ImportCase{"LongLineWithCharacterLate",
               std::string(40, '7') + "\xB2\xA6\r\n8",
               {std::string(40, '7') + "\xB2\xA6", "8"}},
    ImportCase{"Utf16PairStaysOneCharacter", Utf16(u"1\U0001F600\r\n2", true), {"1?", "2"}},
};

// Test names come from `name`, so every name in the table must be unique and usable as a gtest
// identifier.
INSTANTIATE_TEST_SUITE_P(Lines, ImportNumberFileTest, testing::ValuesIn(kImportCases),
                         [](const testing::TestParamInfo<ImportCase>& p) { return p.param.name; });

// However small the pieces the file is read in, and wherever they cut a line
// end, a character or a byte-order mark, the rows are the same.
TEST(ImportNumberFileTest, ReadInSmallPiecesGivesTheSameRows) {
  // One folder serves every case; each Write replaces numbers.txt before that case is read.
  TempDir dir;
  for (const ImportCase& c : kImportCases) {
    const fs::path path = dir.Write("numbers.txt", c.bytes);
    // With a piece size of 1, every CRLF, every GBK pair, every multi-byte character and the
    // three-byte mark are split across reads. Sizes up to 9 move the cut points through each case.
    for (std::size_t piece = 1; piece <= 9; ++piece) {
      RowStore store;
      // Reading and appending are done in two steps here, so the piece size can be passed to
      // ReadNumberFile.
      store.AppendNumberText(ReadNumberFile(path, test::OpenForReading, FakeUtf16ToGbk, piece));
      EXPECT_EQ(Numbers(store), c.numbers) << c.name << " in pieces of " << piece;
    }
  }
}

// Shows what the decoder handed over: ASCII as is (a "?" the decoder put in
// for bytes that are not UTF-8 among it), every other code unit as <hex>.
Text ShowUnits(std::u16string_view units) {
  // Used as the converter, it makes the decoder's UTF-16 output visible as text that can be
  // compared.
  Text text;
  for (char16_t unit : units) {
    if (unit < 0x80) {
      text.push_back(static_cast<char>(unit));
    } else {
      char hex[8];
      // "<%04X>" takes six characters plus the terminating NUL, which fits in 8. For example,
      // 0x5F20 is shown as "<5F20>" and U+FFFD as "<FFFD>".
      std::snprintf(hex, sizeof hex, "<%04X>", static_cast<unsigned>(unit));
      text += hex;
    }
  }
  return text;
}

// `bytes` is passed through Utf8 to get the mark, and `text` is the expected ShowUnits rendering
// of the decoded units.
struct Utf8Case {
  const char* name;
  std::string bytes;  // after the mark
  Text text;
};

// One U+FFFD (which the converter makes "?") for each maximal subpart of what
// is not well-formed: the longest start of a well-formed sequence, else a
// single byte. The byte that shows a sequence cut short is read afresh.
const Utf8Case kUtf8Cases[] = {
    {"TwoBytes", "1\xC2\x80\xDF\xBF", "1<0080><07FF>"},
    {"ThreeBytes", "\xE0\xA0\x80\xE5\xBC\xA0\xEF\xBF\xBF", "<0800><5F20><FFFF>"},
    {"FourBytesAsPair", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "<D800><DC00><DBFF><DFFF>"},
    {"LastBeforeSurrogates", "\xED\x9F\xBF\xEE\x80\x80", "<D7FF><E000>"},
    {"StrayContinuations",
     "1\x80\xBF"
     "2",
     "1<FFFD><FFFD>2"},
    {"NeverAFirstByte", "\xC0\xC1\xF5\xF8\xFF\xFE", "<FFFD><FFFD><FFFD><FFFD><FFFD><FFFD>"},
    {"OverlongZeroIsNoZero",
     "1\xC0\x80"
     "2",
     "1<FFFD><FFFD>2"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", "<FFFD><FFFD><FFFD>"},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", "<FFFD><FFFD><FFFD><FFFD>"},
    {"EncodedSurrogate", "\xED\xA0\x80", "<FFFD><FFFD><FFFD>"},
    {"EncodedSurrogatePair", "\xED\xA0\xBD\xED\xB8\x80", "<FFFD><FFFD><FFFD><FFFD><FFFD><FFFD>"},
    {"AboveU10FFFF", "\xF4\x90\x80\x80", "<FFFD><FFFD><FFFD><FFFD>"},
    {"CutShortThenAscii",
     "\xE5\xBC"
     "1\xF0\x9F\x98"
     "2\xC2"
     "3",
     "<FFFD>1<FFFD>2<FFFD>3"},
    {"CutShortThenCharacter", "\xE5\xE5\xBC\xA0\xF0\x9F\xE5\xBC\xA0", "<FFFD><5F20><FFFD><5F20>"},
    {"CutShortByTheEnd", "1\xF0\x9F\x98", "1<FFFD>"},
    {"ContinuationTooMany", "\xE5\xBC\xA0\xA0", "<5F20><FFFD>"},
};

// Whole or in pieces of any size, cut wherever they are, the same characters.
TEST(Utf8FileTest, DecodedStrictlyWhateverThePieces) {
  TempDir dir;
  for (const Utf8Case& c : kUtf8Cases) {
    const std::string bytes = Utf8(c.bytes);
    // The whole file is decoded from a single block; `end` marks how many bytes of `data` hold the
    // converted text.
    const NumberText whole = DecodeNumberFile(ByteBlock::Copy(bytes), ShowUnits);
    EXPECT_EQ(std::string_view(whole.bytes.data.get(), whole.end), c.text) << c.name;
    const fs::path path = dir.Write("numbers.txt", bytes);
    for (std::size_t piece = 1; piece <= 9; ++piece) {
      // The same bytes are read from disk in pieces of 1 to 9 bytes and must give identical text,
      // so a sequence split between reads decodes just as it does in one block.
      const NumberText read = ReadNumberFile(path, test::OpenForReading, ShowUnits, piece);
      EXPECT_EQ(std::string_view(read.bytes.data.get(), read.end), c.text)
          << c.name << " in pieces of " << piece;
    }
  }
}

TEST(ImportNumberFileFailureTest, WhatCannotBeReadImportsNothing) {
  TempDir dir;
  RowStore store;
  // A directory whose name looks like a text file, so that only its kind, not its name, can make
  // the import fail.
  const fs::path folder = dir.Path() / "folder.txt";
  fs::create_directory(folder);
  for (const fs::path& path :
       {dir.Path() / "missing.txt", folder, fs::path(), fs::path("/dev/null")})
    EXPECT_EQ(ImportNumberFile(store, path, test::OpenForReading, FakeUtf16ToGbk), 0) << path;
#ifndef _WIN32
  // Windows has no file mode that keeps its owner from reading.
  if (geteuid() != 0) {  // root reads whatever the mode says
    const fs::path locked = dir.Write("locked.txt", "111\r\n");
    // Removing every permission makes the open fail for a user other than root.
    fs::permissions(locked, fs::perms::none);
    EXPECT_EQ(ImportNumberFile(store, locked, test::OpenForReading, FakeUtf16ToGbk), 0);
  }
#endif
  // The same store receives every attempt, so a single check confirms that none of them added a
  // row.
  EXPECT_EQ(store.RowCount(), 0);
}

// Each import appends its rows after the existing ones and numbers them again from "1". Importing
// a.txt, b.csv and then a.txt again gives the serials 1,2,3,1,2,1,2,3, with duplicate numbers
// kept.
TEST(ImportNumberFileTest, ImportingAgainAppendsWithSerialsFromOne) {
  TempDir dir;
  RowStore store;
  const fs::path first = dir.Write("a.txt", "111\r\n222\r\n333\r\n");
  const fs::path second = dir.Write("b.csv", "444\n555");
  ImportNumberFile(store, first, test::OpenForReading, FakeUtf16ToGbk);
  ImportNumberFile(store, second, test::OpenForReading, FakeUtf16ToGbk);
  ImportNumberFile(store, first, test::OpenForReading, FakeUtf16ToGbk);
  TextList serials;
  for (int row = 0; row < store.RowCount(); ++row)
    serials.push_back(store.CellText(row, SerialColumn));
  EXPECT_EQ(serials, (TextList{"1", "2", "3", "1", "2", "1", "2", "3"}));
  EXPECT_EQ(Numbers(store), (TextList{"111", "222", "333", "444", "555", "111", "222", "333"}));
}

TEST(ImportNumberFileTest, WithoutConverterUtf16KeepsAscii) {
  RowStore store;
  // With no converter, UTF-16 text keeps its ASCII units and turns each other unit into "?", so
  // "1中2" becomes "1?2", while the line end still splits the rows.
  store.AppendNumberFile(ByteBlock::Copy(Utf16(u"1\u4E2D2\r\n3", true)), nullptr);
  EXPECT_EQ(Numbers(store), (TextList{"1?2", "3"}));
}

}  // namespace number_file_test
}  // namespace dialer
