#include "qt/gbk_codec.h"

#include <gtest/gtest.h>

#include "fixed_text_cases.h"

namespace dialer {
namespace {

TEST(GbkCodecTest, EveryFixedTextRoundTripsByteForByte) {
  ASSERT_TRUE(GbkCodecWorks());
  for (const FixedTextCase& c : kFixedTextCases) {
    const QString shown = GbkToQString(c.gbk);
    EXPECT_EQ(shown, QString::fromUtf8(c.utf8)) << c.name;
    EXPECT_EQ(QStringToGbk(shown), c.gbk) << c.name;
  }
}

TEST(GbkCodecTest, DialPrefixBytes) {
  EXPECT_EQ(QStringToGbk(QString::fromUtf8("拨号;")), "\xB2\xA6\xBA\xC5\x3B");
}

TEST(GbkCodecTest, WhatGbkCannotHoldBecomesQuestionMark) {
  // An emoji (surrogate pair), a Korean syllable, then plain ASCII.
  EXPECT_EQ(QStringToGbk(QString::fromUtf8("1\xF0\x9F\x98\x80"
                                           "2\xED\x95\x9C"
                                           "3")),
            "1?2?3");
  EXPECT_EQ(QStringToGbk(QString()), "");
  // The character after one GBK cannot hold is converted as usual.
  EXPECT_EQ(QStringToGbk(QString::fromUtf8("\xF0\x9F\x98\x80拨")), "?\xB2\xA6");
}

TEST(GbkCodecTest, LongRunsConvertAsCharacterByCharacter) {
  // Long runs of Chinese go to the encoder whole; one character it cannot
  // hold, anywhere in them, must still become one "?" and no more.
  const QString hao = QString::fromUtf8("号");
  const QString bo = QString::fromUtf8("拨");
  const Text haoGbk = QStringToGbk(hao);
  const Text boGbk = QStringToGbk(bo);
  for (int at : {0, 1, 4095, 4096, 5000, 9999}) {
    QString text;
    Text expected;
    for (int i = 0; i < 10000; ++i) {
      if (i == at) {
        text += QString::fromUtf8("\xF0\x9F\x98\x80");  // an emoji: a surrogate pair
        expected += "?";
      }
      text += i % 2 ? bo : hao;
      expected += i % 2 ? boGbk : haoGbk;
    }
    text += QStringLiteral("12");
    expected += "12";
    // Compared as a flag: a mismatch would print 20 KB of bytes.
    EXPECT_TRUE(QStringToGbk(text) == expected) << "emoji before character " << at;
  }
}

TEST(GbkCodecTest, InvalidBytesDisplayWithoutCrashing) {
  EXPECT_FALSE(GbkToQString("\xFF\xFF\x80").isEmpty());
  EXPECT_TRUE(GbkToQString("").isEmpty());
}

}  // namespace
}  // namespace dialer
