// The conversions between GBK, GB18030, UTF-8 and UTF-16, and the one rule
// every path shares: what cannot be decoded, a lone surrogate included, is
// U+FFFD.
#include "core/text/unicode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "common/platform_calls.h"
#include "common/temp_dir.h"
#include "core/numbers/number_file.h"
#include "core/numbers/text_list_file.h"
#include "unit_support.h"

namespace dialer {
namespace unicode_test {

using test::Hex;
using namespace std::string_literals;

// Stands in for the platform's GBK table: 拨号 and 张, U+FFFD for any other
// pair, and FE FE for a table that hands back half a surrogate pair.
std::u16string FakePairs(std::string_view pairs) {
  // Pairs absent from this map decode to U+FFFD, so any GBK pair a case relies on must be listed
  // here.
  static const std::map<std::string, std::u16string> kKnown = {{"\xB2\xA6", u"\u62E8"},
                                                               {"\xBA\xC5", u"\u53F7"},
                                                               {"\xD5\xC5", u"\u5F20"},
                                                               {"\xFE\xFE", u"\xD800"}};
  std::u16string units;
  // Steps two bytes at a time and stops while a pair is still whole, so an odd last byte adds
  // nothing and empty input gives an empty result.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto found = kKnown.find(std::string(pairs.substr(i, 2)));
    units += found == kKnown.end() ? u"\uFFFD" : found->second;
  }
  return units;
}

// Gives the UTF-16 decoder's result in UTF-8, so that one expected string serves both decoders.
std::string Utf8Of(std::u16string_view units) { return Utf16ToUtf8(units); }

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string utf8;  // the expected text
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Gb18030Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(Gb18030Test, DecodesToUtf16AndUtf8Alike) {
  const DecodeCase& c = GetParam();
  // Both decoders get the same pair table, so any difference between them lies in the four-byte or
  // error handling.
  EXPECT_EQ(Utf8Of(Gb18030ToUtf16(c.bytes, FakePairs)), c.utf8);
  EXPECT_EQ(Gb18030ToUtf8(c.bytes, FakePairs), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gb18030Test,
    testing::Values(DecodeCase{"Ascii", "13800138000,a", "13800138000,a"},
                    DecodeCase{"GbkPairs", Hex("B2 A6 BA C5 31"), "拨号1"},
                    DecodeCase{"UndefinedPair", Hex("A1 40 31"), "\uFFFD1"},
                    DecodeCase{"FirstFourByte", Hex("81 30 81 30"), "\u0080"},
                    DecodeCase{"YenSign", Hex("81 30 84 36"), "\u00A5"},
                    DecodeCase{"LastOfPlane0", Hex("84 31 A4 39"), "\uFFFF"},
                    DecodeCase{"ReplacementCharacterItself", Hex("84 31 A4 37"), "\uFFFD"},
                    DecodeCase{"MSharpInFourBytes", Hex("81 35 F4 37"), "\u1E3F"},
                    DecodeCase{"FirstSupplementary", Hex("90 30 81 30"), "\U00010000"},
                    DecodeCase{"CjkExtensionB", Hex("95 32 82 36") + "x", "\U00020000x"},
                    DecodeCase{"LastCodePoint", Hex("E3 32 9A 35"), "\U0010FFFF"},
                    DecodeCase{"MixedWidths", Hex("D5 C5 95 32 82 36 31 81 30 81 30"),
                               "张\U000200001\u0080"},
                    DecodeCase{"EuroAloneAsTheCodePageWritesIt", Hex("80 31"), "\u20AC1"},
                    DecodeCase{"FFAlone", Hex("FF 31"), "\uFFFD1"},
                    DecodeCase{"BetweenPlane0AndSupplementary", Hex("84 31 A5 30"), "\uFFFD"},
                    DecodeCase{"PastU10FFFF", Hex("E3 32 9A 36 FE 39 FE 39"), "\uFFFD\uFFFD"},
                    // A broken sequence loses its first byte; the rest reads afresh.
                    DecodeCase{"FourByteWithAsciiThird", Hex("81 30 41 31"), "\uFFFD0A1"},
                    DecodeCase{"FourByteCutShort", Hex("31 81 30 81"), "1\uFFFD0\uFFFD"},
                    DecodeCase{"LeadByteLast", Hex("31 B2"), "1\uFFFD"},
                    DecodeCase{"PlatformHalfPair", Hex("FE FE 31"), "\uFFFD1"}),
    [](const testing::TestParamInfo<DecodeCase>& c) { return std::string(c.param.name); });

// The loop runs 4 × 10 × 126 × 10 = 50,400 four-byte codes in ascending byte order; the first
// 39,420 must map into plane 0, and every later one must give U+FFFD.
TEST(Gb18030Test, FourByteCodesOfPlane0RiseStrictlyAndSkipSurrogates) {
  // Each of the 39,420 codes up to 84 31 A4 39 names a code point of its own
  // that two bytes cannot, in order; a slip in the range table breaks that.
  char32_t previous = 0x7F;
  // Post-incremented below, so counts 0 to 39,419 go through the order checks and the rest take
  // the U+FFFD branch.
  int count = 0;
  for (int b1 = 0x81; b1 <= 0x84; ++b1)
    for (int b2 = 0x30; b2 <= 0x39; ++b2)
      for (int b3 = 0x81; b3 <= 0xFE; ++b3)
        for (int b4 = 0x30; b4 <= 0x39; ++b4) {
          const std::string code{static_cast<char>(b1), static_cast<char>(b2),
                                 static_cast<char>(b3), static_cast<char>(b4)};
          const std::u16string units = Gb18030ToUtf16(code, FakePairs);
          // Every code, in range or not, must decode to exactly one UTF-16 unit.
          ASSERT_EQ(units.size(), 1u) << Hex(code);
          if (count++ >= 39420) {
            EXPECT_EQ(units[0], u'\uFFFD');
            continue;
          }
          // Since previous starts at 0x7F, the first code must land above ASCII; strict rise rules
          // out two codes sharing a code point.
          ASSERT_GT(static_cast<char32_t>(units[0]), previous) << count;
          ASSERT_FALSE(units[0] >= 0xD800 && units[0] <= 0xDFFF) << count;
          previous = units[0];
        }
  // The last in-range code must reach U+FFFF, which together with the rise pins the range table's
  // upper end.
  EXPECT_EQ(previous, 0xFFFFu);
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
  std::u16string units;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8Test : public testing::TestWithParam<Utf8Case> {};

// Each case's units are what the decoder yields for bad input: one U+FFFD per maximal subpart, so
// an overlong or encoded-surrogate sequence gives one per byte.
TEST_P(Utf8Test, ValidatesAndDecodesByMaximalSubparts) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  EXPECT_TRUE(Utf8ToUtf16(c.bytes) == c.units);
  // Only valid input round-trips; invalid bytes are lost to U+FFFD, so encoding the units back
  // cannot give them again.
  if (c.valid) {
    EXPECT_EQ(Utf16ToUtf8(c.units), c.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Test,
    testing::Values(
        Utf8Case{"Empty", "", true, u""},
        Utf8Case{"EveryLength", "a\u00E9\u62E8\U0001F600", true, u"a\u00E9\u62E8\U0001F600"},
        Utf8Case{"ReplacementCharacterWritten", "\uFFFD", true, u"\uFFFD"},
        Utf8Case{"Highest", "\U0010FFFF", true, u"\U0010FFFF"},
        Utf8Case{"CutShortBeforeAscii", Hex("E5 BC 31"), false, u"\uFFFD1"},
        Utf8Case{"CutShortAtEnd", Hex("31 F0 9F 98"), false, u"1\uFFFD"},
        Utf8Case{"Overlong", Hex("C0 80 E0 80 80"), false, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"EncodedSurrogate", Hex("ED A0 80"), false, u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"AboveU10FFFF", Hex("F4 90 80 80"), false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"StrayContinuationAndF5", Hex("80 F5 31"), false, u"\uFFFD\uFFFD1"},
        Utf8Case{"GbkIsNotUtf8", Hex("B2 A6 BA C5"), false, u"\uFFFD\uFFFD\uFFFD\uFFFD"}),
    [](const testing::TestParamInfo<Utf8Case>& c) { return std::string(c.param.name); });

// Half a surrogate pair, from a platform table or a UTF-16 file, must not
// reach a file or a widget as it is: every path makes it U+FFFD.
TEST(LoneSurrogateTest, BecomesTheReplacementCharacterOnEveryPath) {
  // The literal is split so the hex escape ends after D800 and does not swallow the following 2 as
  // one more hex digit.
  const std::u16string lone =
      u"1\xD800"
      u"2\xDC00\xD83D";
  // The same string with all three unpaired halves, including the trailing high half, replaced by
  // U+FFFD.
  const std::u16string mended = u"1\uFFFD2\uFFFD\uFFFD";
  EXPECT_EQ(Utf16ToUtf8(lone), "1\uFFFD2\uFFFD\uFFFD");
  EXPECT_TRUE(WithoutLoneSurrogates(lone) == mended);
  EXPECT_TRUE(WithoutLoneSurrogates(u"\U0001F600") == u"\U0001F600");
  // With false each unit is written low byte first, with true high byte first; the mended U+FFFD
  // appears as FD FF and FF FD.
  EXPECT_EQ(Utf16ToBytes(lone, false), Hex("31 00 FD FF 32 00 FD FF FD FF"));
  EXPECT_EQ(Utf16ToBytes(lone, true), Hex("00 31 FF FD 00 32 FF FD FF FD"));
  // Bytes read back as UTF-16 get the same mending: the lone high half between 1 and 2 turns into
  // U+FFFD.
  EXPECT_TRUE(Utf16BytesToUtf16(Hex("31 00 00 D8 32 00"), false) == u"1\uFFFD2");
  EXPECT_TRUE(Utf16BytesToUtf16(Hex("DC 00 00 31"), true) == u"\uFFFD1");
  // The platform's table: GBK for the list's cells on screen and in exports.
  EXPECT_EQ(GbkToUtf8(Hex("FE FE 31"), FakePairs), "\uFFFD1");
  // FE FE is the pair the fake table turns into half a surrogate pair, so this checks that the
  // platform's output is mended as well.
  EXPECT_TRUE(GbkToUtf16(Hex("FE FE 31"), FakePairs) == u"\uFFFD1");
}

TEST(LoneSurrogateTest, NumberFileInUtf16HandsTheConverterTheReplacementCharacter) {
  std::u16string seen;
  const Utf16ToGbkFunction toGbk = [&seen](std::u16string_view units) {
    seen += units;
    return Text(units.size(), '.');
  };
  // 1, a lone high half, 2, a whole pair, a lone low half, and a high half last.
  const std::string file = Hex("FF FE 31 00 3D D8 32 00 3D D8 00 DE 00 DC 3D D8");
  DecodeNumberFile(ByteBlock::Copy(file), toGbk);
  // The whole pair passes through intact; each unpaired half, the final one included, arrives as
  // U+FFFD.
  EXPECT_TRUE(seen == u"1\uFFFD2\U0001F600\uFFFD\uFFFD");
}

TEST(LoneSurrogateTest, ListFileAppendedInUtf8AndUtf16WritesTheReplacementCharacter) {
  // Holds the test files for this test; each case writes its own file by name.
  test::TempDir dir;
  const struct {
    const char* name;
    std::string bytes;
    std::string added;
  } cases[] = {
      {"utf8",
       "\xEF\xBB\xBF"
       "a\r\n",
       "\xEF\xBF\xBD"
       "1\r\n"},
      {"utf16le", Hex("FF FE 61 00 0D 00 0A 00"), Hex("FD FF 31 00 0D 00 0A 00")},
  };
  for (const auto& c : cases) {
    const auto path = dir.Write(c.name, c.bytes);
    // Reading first tells the append which encoding the existing file uses.
    const TextListFile read = ReadTextListFile(path, test::OpenForReading, {});
    // The appended line begins with FE FE, which the fake table turns into a lone half, so the
    // written line must carry U+FFFD in the file's own encoding.
    ASSERT_TRUE(AppendTextLines(path, read, {Hex("FE FE 31")}, test::OpenForAppending, FakePairs));
    std::ifstream in(path, std::ios::binary);
    // Reads every byte back, mark included.
    const std::string all{std::istreambuf_iterator<char>(in), {}};
    // The existing bytes must stay as they were, with the new line only after them.
    EXPECT_EQ(all, c.bytes + c.added) << c.name;
  }
}

TEST(DecodeTextFileTest, MarkFirstThenUtf8ThenGb18030) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {"utf8 with mark",
       "\xEF\xBB\xBF"
       "张,1",
       u"张,1"},
      {"utf8 without mark", "张,1", u"张,1"},
      {"utf16le", Hex("FF FE 20 5F 2C 00 31 00"), u"张,1"},
      {"utf16be", Hex("FE FF 5F 20 00 2C 00 31"), u"张,1"},
      {"utf16 odd last byte", Hex("FF FE 31 00 32"), u"1\uFFFD"},
      {"gbk", Hex("D5 C5 2C 31"), u"张,1"},
      {"gb18030 four bytes", Hex("D5 C5 95 32 82 36"), u"张\U00020000"},
      {"ascii", "1,2", u"1,2"},
      {"empty", "", u""},
  };
  // The cases cover each branch: a byte-order mark decides first, valid UTF-8 comes next, and
  // anything else reads as GB18030; an odd trailing UTF-16 byte gives U+FFFD and empty input gives
  // empty text.
  for (const auto& c : cases) EXPECT_TRUE(DecodeTextFile(c.bytes, FakePairs) == c.units) << c.name;
}

}  // namespace unicode_test
}  // namespace dialer
