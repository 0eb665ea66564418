#include "core/text/text.h"

#include <gtest/gtest.h>

#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"
#include "core/text/gbk.h"
#include "unit_support.h"

namespace dialer {
namespace text_test {

using test::Hex;
using namespace std::string_literals;

struct SplitCase {
  const char* name;
  std::string text;
  std::string delimiter;
  TextList expected;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTextTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTest, Splits) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(SplitText(c.text, c.delimiter), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextTest,
    testing::Values(
        SplitCase{"EmptyText", "", ";", {}},
        SplitCase{"EmptyTextEmptyDelimiter", "", "", {}},
        SplitCase{"EmptyDelimiterKeepsWhole", "a;b", "", {"a;b"}},
        SplitCase{"TrailingDelimiterAddsNothing", "BCDH;", ";", {"BCDH"}},
        SplitCase{"DelimiterAloneIsOneEmpty", ";", ";", {""}},
        SplitCase{"TwoLeadingDelimiters", ";;x", ";", {"", "", "x"}},
        SplitCase{"ThreeLinesNoFinalEnd", "111\r\n222\r\n333", "\r\n", {"111", "222", "333"}},
        SplitCase{"ThreeLinesFinalEnd", "111\r\n222\r\n333\r\n", "\r\n", {"111", "222", "333"}},
        SplitCase{"DoubleEndAtEnd", "111\r\n\r\n", "\r\n", {"111", ""}},
        SplitCase{"EmptyLineInMiddle", "111\r\n\r\n222", "\r\n", {"111", "", "222"}},
        SplitCase{"BareLineFeedsStay", "111\n222\n", "\r\n", {"111\n222\n"}},
        SplitCase{"LoneCarriageReturnStays", "1\r2\r\n3", "\r\n", {"1\r2", "3"}},
        SplitCase{"OnlyLineEnd", "\r\n", "\r\n", {""}},
        // 0xB2 takes the ";" after it as its second byte.
        SplitCase{"LeadByteSwallowsDelimiter", "\xB2;x;y", ";", {"\xB2;x", "y"}},
        // A number ending in an unpaired lead byte hides the CR LF after it.
        SplitCase{"LeadByteBeforeLineEnd", "12\xB2\r\n34\r\n5", "\r\n", {"12\xB2\r\n34", "5"}},
        SplitCase{"LeadByteLastStopsScan", "a;\xB2", ";", {"a", "\xB2"}},
        SplitCase{"WholeCharactersBeforeDelimiter", "\xB2\xA6\xBA\xC5;123", ";",
                  {"\xB2\xA6\xBA\xC5", "123"}},
        SplitCase{"DelimiterLongerThanText", "ab", "abc", {"ab"}}),
    [](const testing::TestParamInfo<SplitCase>& p) { return p.param.name; });
// clang-format on

TEST(TextTest, ConcatJoinsInOrderAndSkipsEmpty) {
  EXPECT_EQ(ConcatText({texts::kDialPrefix, "123"}), Hex("B2 A6 BA C5 3B 31 32 33"));
  EXPECT_EQ(ConcatText({"", "a", "", "bc"}), "abc");
  EXPECT_EQ(ConcatText({"", ""}), "");
}

TEST(TextTest, CompareIsUnsignedBytewise) {
  struct Case {
    std::string a, b;
    int sign;
  } cases[] = {
      {"", "", 0},          {"abc", "abc", 0},           {"ab", "abc", -1},  {"abc", "ab", 1},
      {"\x7F", "\x80", -1}, {"\xB2\xA6", "\xB2\xA5", 1}, {"a\xFF", "b", -1}, {"", "a", -1},
  };
  for (const Case& c : cases) {
    const int r = CompareText(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(TextTest, BytesToTextEndsAtFirstZero) {
  EXPECT_EQ(BytesToText("DHGD\0;xyz"s), "DHGD");
  EXPECT_EQ(BytesToText("\0abc"s), "");
  EXPECT_EQ(BytesToText(""), "");
  EXPECT_EQ(BytesToText("\xB2\xA6"), "\xB2\xA6");
}

TEST(TextTest, IntToTextPlainDecimal) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(7), "7");
  EXPECT_EQ(IntToText(1000000), "1000000");
  EXPECT_EQ(IntToText(-42), "-42");
  EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
}

TEST(GbkBytesTest, WalkingAndDecodingDifferOnlyAt0x80And0xFF) {
  struct Case {
    unsigned char byte;
    bool startsTwoByte, lead, trail;
  } cases[] = {
      {0x00, false, false, false}, {0x3F, false, false, false}, {0x40, false, false, true},
      {0x7E, false, false, true},  {0x7F, false, false, false}, {0x80, true, false, true},
      {0x81, true, true, true},    {0xB2, true, true, true},    {0xFE, true, true, true},
      {0xFF, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartsTwoByteCharacter(c.byte), c.startsTwoByte) << int{c.byte};
    EXPECT_EQ(IsGbkLeadByte(c.byte), c.lead) << int{c.byte};
    EXPECT_EQ(IsGbkTrailByte(c.byte), c.trail) << int{c.byte};
  }
  EXPECT_TRUE(IsAsciiText(""));
  EXPECT_TRUE(IsAsciiText("138"));
  EXPECT_FALSE(IsAsciiText("138"));
}

TEST(TextTest, CutToWidthKeepsWholeCharactersByTheWalkingRule) {
  const struct {
    std::string text;
    std::size_t maxBytes;
    std::string expected;
  } cases[] = {
      {"12345", 9, "12345"},
      {"12345", 3, "123"},
      {Hex("31 B2 A6 32"), 2, "1"},  // 拨 would be cut in two: left out whole
      {Hex("31 B2 A6 32"), 3, Hex("31 B2 A6")},
      {Hex("80 31 FF 32 33"), 3, Hex("80 31")},  // 0x80 and 0xFF walk as lead bytes too
      {Hex("31 B2"), 2, Hex("31 B2")},           // what fits stays as it is
      {"", 4, ""},
      {"1", 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CutToWidth(c.text, c.maxBytes), c.expected) << Hex(c.text) << " " << c.maxBytes;
}

TEST(FatalErrorTest, BoxTextLayout) {
  EXPECT_EQ(FatalErrorText(1, texts::kErrorIndexPastEnd),
            ConcatText({texts::kFatalHeading, "\r\n\r\n", texts::kFatalCodeLabel, "1\r\n\r\n",
                        texts::kFatalMessageLabel, texts::kErrorIndexPastEnd, "\r\n"}));
  EXPECT_EQ(FatalErrorText(std::nullopt, texts::kErrorWindowLoad),
            ConcatText({texts::kFatalHeading, "\r\n\r\n", texts::kFatalMessageLabel,
                        texts::kErrorWindowLoad, "\r\n"}));
}

TEST(FatalErrorTest, AllocationMessageCarriesTheCount) {
  // "分配 " + count + " 字节内存失败!"
  EXPECT_EQ(AllocationFailureMessage(1024),
            ConcatText(
                {Hex("B7 D6 C5 E4 20"), "1024", Hex("20 D7 D6 BD DA C4 DA B4 E6 CA A7 B0 DC 21")}));
}

}  // namespace text_test
}  // namespace dialer
