/*
 * Checks that ReportStream turns status reports into the same StatusCode values however the bytes
 * are split across reads. FeedAll passes each read to Feed in order, joins the codes it returns,
 * and can track the largest Held() size seen. The cut test compares every two-cut split of a
 * stream with one Feed of the whole stream, and bounds what waits by kMaxHeld. The parameterised
 * cases fix which bytes stay held after a read and which are dropped as not starting a code.
 */
#include "core/link/report_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialer {
namespace report_stream_test {

constexpr StatusCode kTalk = StatusCode::InCall;
constexpr StatusCode kEnd = StatusCode::HungUp;
constexpr StatusCode kOut = StatusCode::Outgoing;
constexpr StatusCode kIn = StatusCode::Incoming;

std::vector<StatusCode> FeedAll(ReportStream& stream, const std::vector<std::string>& reads,
                                std::size_t* mostHeld = nullptr) {
  std::vector<StatusCode> codes;
  for (const std::string& read : reads) {
    for (StatusCode code : stream.Feed(read)) codes.push_back(code);
    // Held() is sampled only after each read, so the bound covers what waits between reads, not
    // inside Feed.
    if (mostHeld) *mostHeld = std::max(*mostHeld, stream.Held().size());
  }
  return codes;
}

// Cut in two at every byte, in three at every pair of bytes: the codes come
// out as from one read, and never more than three bytes wait.
TEST(ReportStreamTest, CutAnywhereGivesTheCodesOfTheWholeStream) {
  for (const std::string whole : {"ZZTH;DHGD;", "BCDH;ZZTH;\r\nDHGD;\r\n", "DHDJ;ZZTH;DHGD"}) {
    ReportStream reference;
    // A fresh stream fed the whole text in one read gives the expected codes, so the unterminated
    // third text is judged by that result and not by a fixed list.
    const std::vector<StatusCode> expected = reference.Feed(whole);
    // Both cuts run through 0 to size inclusive, so empty pieces occur; the 10-byte "ZZTH;DHGD;"
    // gives 66 pairs of cuts.
    for (std::size_t i = 0; i <= whole.size(); ++i) {
      for (std::size_t j = i; j <= whole.size(); ++j) {
        ReportStream stream;
        std::size_t mostHeld = 0;
        const auto codes = FeedAll(
            stream, {whole.substr(0, i), whole.substr(i, j - i), whole.substr(j)}, &mostHeld);
        EXPECT_EQ(codes, expected) << whole << " cut at " << i << " and " << j;
        EXPECT_LE(mostHeld, ReportStream::kMaxHeld);
      }
    }
  }
}

struct HoldCase {
  const char* name;
  std::vector<std::string> reads;
  std::vector<StatusCode> codes;
  // Only "PrefixAfterJoinedReport" and "HoldLastsUntilNextRead" expect something still held after
  // the last read.
  std::string heldAtEnd;
};

// Makes gtest name a failing parameter by its case name instead of dumping the struct.
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class ReportStreamHoldTest : public testing::TestWithParam<HoldCase> {};

TEST_P(ReportStreamHoldTest, HoldsOnlyTheStartOfACode) {
  ReportStream stream;
  EXPECT_EQ(FeedAll(stream, GetParam().reads), GetParam().codes);
  EXPECT_EQ(stream.Held(), GetParam().heldAtEnd);
}

// Each case name becomes the test name suffix, so names must be unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportStreamHoldTest,
    testing::Values(
        HoldCase{"SplitHangUp", {"ZZTH;", "DH", "GD;"}, {kTalk, kEnd}, ""},
        HoldCase{"OneLetterAtATime", {"D", "H", "G", "D", ";"}, {kEnd}, ""},
        HoldCase{"WholeCodeWithoutSemicolonTakenAtOnce", {"DHGD"}, {kEnd}, ""},
        HoldCase{"PrefixAfterJoinedReport", {"ZZTH;DH"}, {kTalk}, "DH"},
        HoldCase{"PrefixAfterCrLf", {"ZZTH;\r\nDH", "GD;\r\n"}, {kTalk, kEnd}, ""},
        HoldCase{"PrefixOfTwoCodes", {"DH", "DJ;"}, {kIn}, ""},
        HoldCase{"HeldThenNoCode", {"BC", "X;", "DH;"}, {}, ""},
        HoldCase{"NotAPrefix", {"ZX", "TH;"}, {}, ""},
        HoldCase{"LowerCaseNotHeld", {"zz", "TH;"}, {}, ""},
        HoldCase{"LeadingSpaceNotHeld", {" ZZ", "TH;"}, {}, ""},
        HoldCase{"PrefixEndedBySemicolon", {"ZZ;", "TH;"}, {}, ""},
        HoldCase{"ZeroByteEndsTheText", {std::string("ZZ\0", 3), "TH;"}, {}, ""},
        HoldCase{"PrefixBehindZeroByte", {std::string("\0ZZ", 3), "TH;"}, {}, ""},
        HoldCase{"LeadByteHidesSemicolon", {"\xB2;ZZ", "TH;"}, {}, ""},
        HoldCase{"LongFieldNeverHeld", {"ZZTHZ", "ZTH;"}, {}, ""},
        HoldCase{"OutgoingSplitThreeWays", {"B", "CD", "H;ZZ", "TH;"}, {kOut, kTalk}, ""},
        HoldCase{"HoldLastsUntilNextRead", {"ZZT"}, {}, "ZZT"}),
    [](const testing::TestParamInfo<HoldCase>& p) { return std::string(p.param.name); });

}  // namespace report_stream_test
}  // namespace dialer
