/*
 * Tests the phone-link codec in both directions. DialCommand puts fixed prefix bytes before the
 * number and copies the number unchanged. DecodeStatusCodes splits received bytes on ";" and
 * keeps, in order, each field that exactly matches one of four codes; a last field needs no ";".
 * The cases show that matching is exact in case and spacing, that CR or LF before a code is
 * skipped but a space is not, that a zero byte ends the text, and that each call decodes only its
 * own bytes.
 */
#include "core/link/message_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit_support.h"

namespace dialer {
namespace message_codec_test {

using test::Hex;
using Codes = std::vector<StatusCode>;
// Short names keep each decode case to one line.
constexpr StatusCode kOut = StatusCode::Outgoing;
constexpr StatusCode kIn = StatusCode::Incoming;
constexpr StatusCode kTalk = StatusCode::InCall;
constexpr StatusCode kEnd = StatusCode::HungUp;

TEST(DialCommandTest, PrefixThenTheNumberBytesUnchanged) {
  struct Case {
    std::string number;
    std::string bytes;
  };
  // The empty number gives the prefix alone, so every command starts with the same five bytes
  // whatever follows.
  const Case cases[] = {
      {"123", Hex("B2 A6 BA C5 3B 31 32 33")},
      {"", Hex("B2 A6 BA C5 3B")},
      // No check, no trimming: spaces, letters and bytes that are not GBK at all.
      {" 1 a;\r\n", Hex("B2 A6 BA C5 3B 20 31 20 61 3B 0D 0A")},
      {Hex("80 FF 81"), Hex("B2 A6 BA C5 3B 80 FF 81")},
  };
  for (const Case& c : cases) EXPECT_EQ(DialCommand(c.number), c.bytes) << c.number;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  Codes codes;
};

// gtest prints a failing parameter through this, so a failure shows the case name and not raw
// bytes that may not be printable.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeStatusCodesTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeStatusCodesTest, CodesInOrder) {
  EXPECT_EQ(DecodeStatusCodes(GetParam().bytes), GetParam().codes);
}

// The last argument names each instance after its case, so every name must be unique and usable as
// a test name.
INSTANTIATE_TEST_SUITE_P(
    Reads, DecodeStatusCodesTest,
    testing::Values(DecodeCase{"EachCodeAlone", "BCDH", {kOut}},
                    DecodeCase{"Incoming", "DHDJ;", {kIn}}, DecodeCase{"InCall", "ZZTH;", {kTalk}},
                    DecodeCase{"HungUp", "DHGD;", {kEnd}},
                    DecodeCase{"TrailingFields", "DHGD;anything;1", {kEnd}},
                    DecodeCase{"LowerCase", "dhgd;", {}}, DecodeCase{"LeadingSpace", " DHGD;", {}},
                    DecodeCase{"TrailingSpace", "DHGD ;", {}},
                    DecodeCase{"CrLfWithoutSemicolon", "DHGD\r\n", {}},
                    // A phone that ends each report with CR LF.
                    DecodeCase{"CrLfBeforeCodes", "ZZTH;\r\nDHGD;\r\n", {kTalk, kEnd}},
                    DecodeCase{"LoneCrOrLfBeforeCode", "\rZZTH;\n\nDHGD;", {kTalk, kEnd}},
                    DecodeCase{"SpaceThenCrLf", "ZZTH; \r\nDHGD;", {kTalk}},
                    DecodeCase{"ZeroEndsTheText", std::string("DHGD\0ZZTH;", 10), {kEnd}},
                    DecodeCase{"ZeroFirstIsNoField", std::string("\0DHGD;", 6), {}},
                    DecodeCase{"Empty", "", {}}, DecodeCase{"LeadingSemicolon", ";DHGD", {kEnd}},
                    DecodeCase{"OnlySemicolons", ";;;", {}},
                    DecodeCase{"JoinedReports", "ZZTH;DHGD;", {kTalk, kEnd}},
                    DecodeCase{
                        "JoinedWithGarbageBetween", "BCDH;x;ZZTH;;DHGD", {kOut, kTalk, kEnd}},
                    DecodeCase{"SplitReportFirstHalf", "ZZ", {}},
                    DecodeCase{"SplitReportSecondHalf", "TH;", {}},
                    // A lead byte swallows the ";" behind it: the field is "\xB2;ZZTH".
                    DecodeCase{"SemicolonAfterLeadByte", "\xB2;ZZTH;DHGD;", {kEnd}},
                    DecodeCase{"Garbage", Hex("FF FE 00 5A 5A 54 48"), {}}),
    [](const testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

}  // namespace message_codec_test
}  // namespace dialer
