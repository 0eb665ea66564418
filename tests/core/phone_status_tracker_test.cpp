/*
 * Checks PhoneStatusTracker as it is fed raw reads from a phone, one ApplyRead call at a time.
 * Each case runs its reads on a fresh tracker, then compares the label, the status snapshots
 * before and after, and the count of call ends. A single read can hold several reports separated
 * by ';' or line ends; a report may carry trailing fields, and reports split across reads are not
 * joined here. Call ends count a hang-up only after an in-call report.
 */
#include "core/link/phone_status_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/fixed_texts.h"
#include "unit_support.h"

namespace dialer {
namespace phone_status_tracker_test {

// Expected statuses are the program's fixed texts, compared as Text.
const Text kUnknown(texts::kStatusUnknown);
const Text kOutgoing(texts::kStatusOutgoing);
const Text kIncoming(texts::kStatusIncoming);
const Text kInCall(texts::kStatusInCall);
const Text kHungUp(texts::kStatusHungUp);

struct TrackerCase {
  const char* name;
  std::vector<std::string> reads;
  Text label;
  Text before;
  Text after;
  // The expected number of hang-ups that followed an in-call report.
  long long callEnds;
};

// Makes gtest print a failing case by its name rather than by its raw bytes.
void PrintTo(const TrackerCase& c, std::ostream* os) { *os << c.name; }

class PhoneStatusTrackerTest : public testing::TestWithParam<TrackerCase> {};

TEST_P(PhoneStatusTrackerTest, LabelSnapshotsAndCallEnds) {
  const TrackerCase& c = GetParam();
  PhoneStatusTracker tracker;
  for (const std::string& read : c.reads) tracker.ApplyRead(read);
  EXPECT_EQ(tracker.Label(), c.label);
  EXPECT_EQ(tracker.StatusBefore(), c.before);
  EXPECT_EQ(tracker.StatusAfter(), c.after);
  EXPECT_EQ(tracker.CallEnds(), c.callEnds);
}

// A read with no recognised report still sets both snapshots to the current status, as the
// unrecognised and zero-byte cases show against the empty snapshots of a fresh tracker.
INSTANTIATE_TEST_SUITE_P(
    Reads, PhoneStatusTrackerTest,
    testing::Values(
        TrackerCase{"FirstReport", {"ZZTH;"}, kInCall, kUnknown, kInCall, 0},
        TrackerCase{"CallEnds", {"ZZTH;", "DHGD;"}, kHungUp, kInCall, kHungUp, 1},
        TrackerCase{"SameCodeTwice", {"ZZTH;", "ZZTH"}, kInCall, kInCall, kInCall, 0},
        TrackerCase{
            "UnrecognisedAfterEnd", {"ZZTH;", "DHGD;", "xyz"}, kHungUp, kHungUp, kHungUp, 1},
        TrackerCase{"HungUpAgain", {"ZZTH;", "DHGD;", "DHGD;"}, kHungUp, kHungUp, kHungUp, 1},
        TrackerCase{"UnrecognisedFirst", {"hello"}, kUnknown, kUnknown, kUnknown, 0},
        // A zero byte first is a read without a field: ignored, never fatal.
        TrackerCase{
            "ZeroByteFirst", {"ZZTH;", std::string("\0DHGD;", 6)}, kInCall, kInCall, kInCall, 0},
        TrackerCase{"JoinedInOneRead", {"ZZTH;DHGD;"}, kHungUp, kInCall, kHungUp, 1},
        TrackerCase{"WholeCallInOneRead", {"BCDH;ZZTH;DHGD;"}, kHungUp, kInCall, kHungUp, 1},
        TrackerCase{"TwoCallsInOneRead", {"ZZTH;DHGD;ZZTH;DHGD;"}, kHungUp, kInCall, kHungUp, 2},
        TrackerCase{"HangUpWithoutTalk", {"BCDH;", "DHGD;"}, kHungUp, kOutgoing, kHungUp, 0},
        TrackerCase{"IncomingCallEnds", {"DHDJ;", "ZZTH;", "DHGD;"}, kHungUp, kInCall, kHungUp, 1},
        // Each read is decoded on its own here; ReportStream joins split codes.
        TrackerCase{"ReadsDecodedAlone", {"ZZTH;", "DH", "GD;"}, kInCall, kInCall, kInCall, 0},
        TrackerCase{"CrLfEndedReports", {"ZZTH;\r\nDHGD;\r\n"}, kHungUp, kInCall, kHungUp, 1},
        TrackerCase{
            "TrailingFieldsOneReport", {"ZZTH;", "DHGD;anything"}, kHungUp, kInCall, kHungUp, 1},
        TrackerCase{"NextCallAfterEnd",
                    {"BCDH;", "ZZTH;", "DHGD;", "BCDH;"},
                    kOutgoing,
                    kHungUp,
                    kOutgoing,
                    1}),
    [](const testing::TestParamInfo<TrackerCase>& p) { return std::string(p.param.name); });

// Before any read, the label already shows the unknown text while both snapshots are empty. This
// is how "no read yet" differs from a read that brought nothing.
TEST(PhoneStatusTrackerStartTest, UnknownLabelAndSnapshotsUntouchedBeforeAnyRead) {
  PhoneStatusTracker tracker;
  EXPECT_EQ(tracker.Label(), kUnknown);
  EXPECT_TRUE(tracker.StatusBefore().empty());
  EXPECT_TRUE(tracker.StatusAfter().empty());
  EXPECT_EQ(tracker.CallEnds(), 0);
  // The incoming text reaches the label through a report, like every other.
  tracker.ApplyRead("DHDJ");
  EXPECT_EQ(tracker.Label(), kIncoming);
}

}  // namespace phone_status_tracker_test
}  // namespace dialer
