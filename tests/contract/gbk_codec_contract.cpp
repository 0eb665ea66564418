// One table of cases for the GBK codec of either front end.
#include "contract/gbk_codec_contract.h"

#include <gtest/gtest.h>

#include "contract/fixed_text_cases.h"

namespace dialer::contract {
namespace gbk_codec_contract {

// UTF-8 (the cases are written in it) to UTF-16 code units.
std::u16string Utf16(std::string_view utf8) {
  std::u16string units;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      c = c << 6 | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    if (c < 0x10000) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      c -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 | c >> 10));
      units.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
  }
  return units;
}

TEST(GbkCodecContract, WorksOnThisSystem) { EXPECT_TRUE(TheGbkCodec().works()); }

TEST(GbkCodecContract, EveryFixedTextRoundTripsByteForByte) {
  const GbkCodec& codec = TheGbkCodec();
  for (const FixedTextCase& c : kFixedTextCases) {
    const std::u16string shown = codec.toDisplay(c.gbk);
    EXPECT_TRUE(shown == Utf16(c.utf8)) << c.name;
    EXPECT_EQ(codec.fromTyped(shown), c.gbk) << c.name;
  }
}

TEST(GbkCodecContract, TypedAndConvertedText) {
  struct Case {
    const char* name;
    const char* utf8;
    std::string_view gbk;
  } cases[] = {
      {"empty", "", ""},
      {"digits", "13800138000", "13800138000"},
      {"dial prefix", "拨号;", "\xB2\xA6\xBA\xC5;"},
      // An emoji (a surrogate pair) and a Korean syllable: one "?" each.
      {"outside GBK",
       "1\xF0\x9F\x98\x80"
       "2\xED\x95\x9C"
       "3",
       "1?2?3"},
      // The character after one GBK cannot hold converts as usual.
      {"after a question mark", "\xF0\x9F\x98\x80拨", "?\xB2\xA6"},
      {"full-width digits", "１２３", "\xA3\xB1\xA3\xB2\xA3\xB3"},
      // The code page's one-byte characters and what only GB18030 has: GBK
      // holds none of them.
      {"euro sign", "1€2", "1?2"},
      {"private use at 0xFF",
       "1\xEF\xA3\xB5"
       "2",
       "1?2"},
      {"replacement character",
       "1\xEF\xBF\xBD"
       "2",
       "1?2"},
      {"only in GB18030", "\xC7\xB9\xE1\xB8\xBF\xE3\x83\xBB", "???"},
  };
  const GbkCodec& codec = TheGbkCodec();
  for (const Case& c : cases) {
    EXPECT_EQ(codec.fromTyped(Utf16(c.utf8)), c.gbk) << c.name;
    EXPECT_EQ(codec.utf16ToGbk(Utf16(c.utf8)), c.gbk) << c.name;
  }
  // Half a surrogate pair on its own: one "?" too.
  EXPECT_EQ(codec.utf16ToGbk(u"1\xD800"
                             u"2\xDC00"),
            "1?2?");
}

// Characters both ways: shown, decoded by the pair table, and typed back to
// the same bytes. Beyond GB2312 (GBK's own additions) and the pairs GBK
// leaves to private use (the code page gives them private-use code points,
// so they survive a round trip).
TEST(GbkCodecContract, CharactersBothWays) {
  const struct {
    const char* name;
    std::string_view gbk;
    std::u16string units;
  } cases[] = {
      {"GB2312", "\xB2\xA6\xBA\xC5\xD2\xBB", u"\u62E8\u53F7\u4E00"},
      {"punctuation", "\xA1\xA4\xA1\xAA\xA1\xE9", u"\u00B7\u2014\uFFE0"},
      {"small roman numeral", "\xA2\xA1", u"\u2170"},
      {"first of GBK's own", "\x81\x40", u"\u4E02"},
      {"last lead byte", "\xFE\x4F", u"\uFA29"},
      {"GBK symbol", "\xA8\x95", u"\u301E"},
      {"user area", "\xAA\xA1\xFE\xFE\xA1\x40", u"\uE000\uE4C5\uE4C6"},
      {"unassigned pairs", "\xA2\xAB\xA6\xD9\xA3\xA0\xD7\xFA\xA8\xBC",
       u"\uE766\uE78D\uE5E5\uE810\uE7C7"},
      {"mixed with digits",
       "1\xB2\xA6"
       "2",
       u"1\u62E82"},
  };
  const GbkCodec& codec = TheGbkCodec();
  for (const auto& c : cases) {
    EXPECT_TRUE(codec.toDisplay(c.gbk) == c.units) << c.name;
    if (c.gbk.size() % 2 == 0 && static_cast<unsigned char>(c.gbk[0]) >= 0x81) {
      EXPECT_TRUE(codec.decodePairs(c.gbk) == c.units) << c.name;
    }
    EXPECT_EQ(codec.fromTyped(c.units), c.gbk) << c.name;
    EXPECT_EQ(codec.utf16ToGbk(c.units), c.gbk) << c.name;
  }
}

// What does not begin a whole GBK character (by the decoding rule of
// core/text/gbk.h) shows as U+FFFD, one for each such byte, and the byte after
// it reads afresh: the digits of a damaged number all stay on screen.
TEST(GbkCodecContract, BytesThatAreNotGbkShowAsTheReplacementCharacter) {
  const struct {
    const char* name;
    std::string_view gbk;
    std::u16string units;
  } cases[] = {
      {"0x80 alone",
       "1\x80"
       "2",
       u"1\uFFFD2"},
      {"0xFF alone", "\xFF\xFF", u"\uFFFD\uFFFD"},
      {"lead byte then digit", "\x81\x30\x81\x30", u"\uFFFD0\uFFFD0"},
      {"lead byte last", "12\xB2", u"12\uFFFD"},
      {"lead byte then 0x7F", "\xB2\x7F", u"\uFFFD\u007F"},
      {"between characters", "\xB2\xA6\xFF\xBA\xC5", u"\u62E8\uFFFD\u53F7"},
      {"empty", "", u""},
  };
  const GbkCodec& codec = TheGbkCodec();
  for (const auto& c : cases) EXPECT_TRUE(codec.toDisplay(c.gbk) == c.units) << c.name;
}

TEST(GbkCodecContract, LongRunsConvertAsCharacterByCharacter) {
  // Long runs of Chinese go to the converter whole; one character it cannot
  // hold, anywhere in them, must still become one "?" and no more.
  const GbkCodec& codec = TheGbkCodec();
  const std::u16string hao = Utf16("号");
  const std::u16string bo = Utf16("拨");
  const Text haoGbk = codec.fromTyped(hao);
  const Text boGbk = codec.fromTyped(bo);
  for (int at : {0, 1, 4095, 4096, 5000, 9999}) {
    std::u16string text;
    Text expected;
    for (int i = 0; i < 10000; ++i) {
      if (i == at) {
        text += Utf16("\xF0\x9F\x98\x80");
        expected += "?";
      }
      text += i % 2 ? bo : hao;
      expected += i % 2 ? boGbk : haoGbk;
    }
    text += u"12";
    expected += "12";
    // Compared as a flag: a mismatch would print 20 KB of bytes.
    EXPECT_TRUE(codec.fromTyped(text) == expected) << "emoji before character " << at;
    EXPECT_TRUE(codec.utf16ToGbk(text) == expected) << "emoji before character " << at;
  }
}

}  // namespace gbk_codec_contract
}  // namespace dialer::contract
