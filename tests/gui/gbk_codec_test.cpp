/*
 * Checks the GBK conversion both ways: each fixed-text case must decode to its UTF-8 form and
 * encode back to the same bytes. It also checks the bytes of the dial prefix, that each character
 * GBK cannot hold becomes a single '?', and that bad bytes still decode to something.
 */
#include "app/gbk_codec.h"

#include <gtest/gtest.h>

#include "fixed_text_cases.h"

namespace dialer {
namespace {

TEST(GbkCodecTest, EveryFixedTextRoundTripsByteForByte) {
  // Stops here if the codec is unavailable, instead of failing every case in the loop.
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

// The surrogate pair counts as one character, so it becomes a single '?'.
TEST(GbkCodecTest, WhatGbkCannotHoldBecomesQuestionMark) {
  // An emoji (surrogate pair), a Korean syllable, then plain ASCII.
  EXPECT_EQ(QStringToGbk(QString::fromUtf8("1\xF0\x9F\x98\x80"
                                           "2\xED\x95\x9C"
                                           "3")),
            "1?2?3");
  EXPECT_EQ(QStringToGbk(QString()), "");
}

TEST(GbkCodecTest, InvalidBytesDisplayWithoutCrashing) {
  EXPECT_FALSE(GbkToQString("\xFF\xFF\x80").isEmpty());
  EXPECT_TRUE(GbkToQString("").isEmpty());
}

}  // namespace
}  // namespace dialer
