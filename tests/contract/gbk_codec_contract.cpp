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
  };
  const GbkCodec& codec = TheGbkCodec();
  for (const Case& c : cases) {
    EXPECT_EQ(codec.fromTyped(Utf16(c.utf8)), c.gbk) << c.name;
    EXPECT_EQ(codec.utf16ToGbk(Utf16(c.utf8)), c.gbk) << c.name;
  }
}

TEST(GbkCodecContract, BytesThatAreNotGbkStillShowSomething) {
  const GbkCodec& codec = TheGbkCodec();
  for (std::string_view bytes :
       {std::string_view("\xFF\xFF\x80"), std::string_view("1\x81"), std::string_view("\xB2")}) {
    const std::u16string shown = codec.toDisplay(bytes);
    EXPECT_FALSE(shown.empty()) << bytes;
  }
  // A number cut in the middle of a character keeps its digits, and the
  // lone lead byte shows as one character rather than vanishing.
  const std::u16string cut = codec.toDisplay("12\xB2");
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(cut.substr(0, 2), u"12");
  EXPECT_NE(cut[2], u'\0');
  EXPECT_TRUE(codec.toDisplay("").empty());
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
