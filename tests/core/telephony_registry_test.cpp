/*
 * Feeds telephony.registry dump texts, from the shared fixtures and short inline strings, through
 * ParseTelephonyRegistry and checks three results of each. The results are the call state, the
 * foreground precise state and the number of SIM slot blocks. Each DumpCase row is one instance of
 * the single parameterised test. The rows cover well-formed dumps of several shapes and broken
 * input: empty, cut off, out-of-range numbers, non-numeric values and binary bytes.
 */
#include "core/adb/telephony_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "core/telephony_registry_fixtures.h"

namespace dialer::adb {
namespace telephony_registry_test {

namespace dumps = dialer::test::dumps;
using CS = CallState;
using PS = PreciseCallState;

// One dump with the results expected from it. A nullopt field means the parse must leave that
// result empty.
struct DumpCase {
  const char* name;
  std::string dump;
  // Expected empty when no readable state is found, e.g. "mCallState=3" in out_of_range or the
  // refusal texts.
  std::optional<CallState> call;
  // Can be empty while the call state is set, as no_precise_off_hook expects OffHook with no
  // foreground value.
  std::optional<PreciseCallState> foreground;
  // Blocks are counted even when their state is unreadable: cut_after_equals expects 1 though its
  // value is missing.
  std::size_t slots;
};

// gtest finds this overload by argument lookup and prints only the case name in failure messages,
// not the whole dump.
void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.name; }

class TelephonyRegistryTest : public testing::TestWithParam<DumpCase> {};

TEST_P(TelephonyRegistryTest, ReadsTheBusiestSlot) {
  const DumpCase& c = GetParam();
  const TelephonyRegistry registry = ParseTelephonyRegistry(c.dump);
  EXPECT_EQ(registry.call, c.call);
  EXPECT_EQ(registry.foreground, c.foreground);
  EXPECT_EQ(registry.simSlots.size(), c.slots);
}

// The last argument names each instance after its name field, so names must stay unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Dumps, TelephonyRegistryTest,
    testing::Values(
        // The precise line outranks the legacy field (4 in both here).
        DumpCase{"single_block_alerting", std::string(dumps::kSingleBlockAlerting), CS::OffHook,
                 PS::Alerting, 1},
        // Slot 1's precise 1 over its legacy 3; slot 0 idle; the logs' old
        // idle line does not count.
        DumpCase{"two_slots_second_active", std::string(dumps::kTwoSlotsSecondActive), CS::OffHook,
                 PS::Active, 2},
        DumpCase{"braced_precise_idle_then_logs", std::string(dumps::kBracedPreciseIdle), CS::Idle,
                 PS::Idle, 1},
        DumpCase{"no_precise_off_hook", std::string(dumps::kNoPreciseOffHook), CS::OffHook,
                 std::nullopt, 1},
        DumpCase{"precise_not_valid", std::string(dumps::kPreciseNotValidOffHook), CS::OffHook,
                 PS::NotValid, 1},
        DumpCase{"ringing_on_second_slot", std::string(dumps::kRingingOnSecondSlot), CS::Ringing,
                 PS::Idle, 2},
        // Two unnamed blocks (an older dual-SIM phone): the second is busy.
        DumpCase{"unnamed_blocks",
                 "mCallState=0\nmForegroundCallState=0\nmCallState=2\n"
                 "mForegroundCallState=1\n",
                 CS::OffHook, PS::Active, 2},
        DumpCase{"service_missing", std::string(dumps::kServiceMissing), std::nullopt, std::nullopt,
                 0},
        DumpCase{"permission_denied", std::string(dumps::kPermissionDenied), std::nullopt,
                 std::nullopt, 0},
        DumpCase{"empty", "", std::nullopt, std::nullopt, 0},
        DumpCase{"cut_after_equals", "last known state:\n  mCallState=", std::nullopt, std::nullopt,
                 1},
        DumpCase{"out_of_range", "mCallState=3\nmForegroundCallState=9\n", std::nullopt,
                 std::nullopt, 1},
        DumpCase{"not_a_number", "mCallState=2x\nmPreciseCallState=Foreground call state: one",
                 std::nullopt, std::nullopt, 1},
        DumpCase{"huge_number", "mCallState=0000000000000000002\n", std::nullopt, std::nullopt, 1},
        DumpCase{"binary", std::string("\0\xff\x81=mCallState=\n=\n\n", 19), std::nullopt,
                 std::nullopt, 0},
        // Only the first block's state is readable: it still counts.
        DumpCase{"one_slot_unreadable", "Phone Id=0\nmCallState=?\nPhone Id=1\nmCallState=1\n",
                 CS::Ringing, std::nullopt, 2}),
    [](const testing::TestParamInfo<DumpCase>& p) { return std::string(p.param.name); });

}  // namespace telephony_registry_test
}  // namespace dialer::adb
