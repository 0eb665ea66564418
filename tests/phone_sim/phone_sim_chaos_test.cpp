// The phone simulator's chaos plans. The soak takes every dial that reached the
// phone twice for a fault of the program, so the simulator must keep its side:
// each call still says BCDH, ZZTH, DHGD in that order, garbage never reads as
// a report, and a connection is dropped only after a complete report.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "call_plan.h"

namespace phonesim {
namespace phone_sim_chaos_test {

constexpr std::array<std::string_view, 4> kCodes = {"BCDH", "DHDJ", "ZZTH", "DHGD"};

Options ChaosRun(unsigned kinds, std::uint32_t seed) {
  Options o;
  o.ringMs = 60;
  o.talkMs = 60;
  o.chaos.on = true;
  o.chaos.seed = seed;
  o.chaos.kinds = kinds;
  return o;
}

// The reports in the bytes: each status code with the ";" that ends it.
std::vector<std::string> CompleteReports(std::string_view bytes) {
  std::vector<std::string> reports;
  for (std::size_t at = 0; at < bytes.size(); ++at)
    for (std::string_view code : kCodes)
      if (bytes.substr(at, code.size() + 1) == std::string(code) + ";") reports.emplace_back(code);
  return reports;
}

// Every call of many seeds, with every disorder on.
template <typename Check>
void ForManyCalls(unsigned kinds, Check check) {
  for (std::uint32_t seed = 0; seed < 40; ++seed)
    for (int call = 0; call < 25; ++call) check(ChaosCall(ChaosRun(kinds, seed), call, false));
}

TEST(PhoneSimChaosTest, EachCallReportsOutgoingInCallHungUpAndDropsOnlyAfterAWholeReport) {
  const std::vector<std::string> call = {"BCDH", "ZZTH", "DHGD"};
  ForManyCalls(kChaosAll, [&](const CallPlan& plan) {
    std::string written;
    for (const Step& step : plan.steps) {
      if (step.drop) {
        // Nothing of a report may wait for a write on the next connection.
        std::string_view before = written;
        while (!before.empty() && (before.back() == '\r' || before.back() == '\n'))
          before.remove_suffix(1);
        ASSERT_TRUE(!before.empty() && before.back() == ';') << written;
        continue;
      }
      const std::size_t reportsBefore = CompleteReports(written).size();
      written += step.bytes;
      // The flag the phone trusts before it lets a connection go.
      ASSERT_EQ(step.endsReport, CompleteReports(written).size() > reportsBefore) << written;
    }
    ASSERT_EQ(CompleteReports(written), call) << written;
  });
}

TEST(PhoneSimChaosTest, GarbageHoldsNoCodeEndsInASemicolonAndKeepsGbkPairsWhole) {
  for (bool mayHoldZero : {false, true}) {
    std::mt19937 rng(mayHoldZero ? 7 : 8);
    for (int n = 0; n < 3000; ++n) {
      const std::string g = Garbage(rng, mayHoldZero);
      ASSERT_FALSE(HoldsStatusCode(g)) << g;
      ASSERT_EQ(g.back(), ';') << g;
      int zeros = 0;
      for (std::size_t i = 0; i < g.size(); ++i) {
        const auto byte = static_cast<unsigned char>(g[i]);
        if (byte == 0) {
          ++zeros;
          // What a read keeps before it then ends where a field ends.
          ASSERT_TRUE(i == 0 || g[i - 1] == ';') << i;
        } else if (byte >= 0x80) {
          ASSERT_LT(i + 1, g.size());
          const auto trail = static_cast<unsigned char>(g[i + 1]);
          ASSERT_TRUE(trail >= 0x40 && trail != 0x7F && trail != 0xFF) << i;
          ++i;
        }
      }
      ASSERT_LE(zeros, mayHoldZero ? 1 : 0);
    }
  }
}

TEST(PhoneSimChaosTest, EachKindAloneShowsOnlyItselfAndTheSeedRepeatsTheCall) {
  struct Case {
    unsigned kind;
    const char* event;  // the plan's lines start with it; none for drops and strays
    const char* drop;   // the only drop there may be
  };
  const Case cases[] = {
      {kChaosSplit, "chaos split", nullptr}, {kChaosJoin, "chaos join", nullptr},
      {kChaosCrlf, "chaos crlf", nullptr},   {kChaosGarbage, "chaos garbage", nullptr},
      {kChaosClose, nullptr, "close"},       {kChaosRst, nullptr, "rst"},
      {kChaosSilent, nullptr, "silent"},     {kChaosStray, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    int callsShowingIt = 0;
    ForManyCalls(c.kind, [&](const CallPlan& plan) {
      std::vector<DropPlan> drops;
      if (plan.dropAfterHangUp) drops.push_back(*plan.dropAfterHangUp);
      bool shows = !drops.empty() || plan.stray.has_value();
      for (const Step& step : plan.steps) {
        for (const std::string& event : step.events) {
          ASSERT_TRUE(c.event != nullptr && event.rfind(c.event, 0) == 0) << event;
          shows = true;
        }
        if (step.drop) {
          drops.push_back(*step.drop);
          shows = true;
        }
      }
      for (const DropPlan& drop : drops)
        ASSERT_TRUE(c.drop != nullptr && std::string_view(DropName(drop.kind)) == c.drop);
      ASSERT_TRUE(!plan.stray || c.kind == kChaosStray);
      callsShowingIt += shows ? 1 : 0;
    });
    EXPECT_GT(callsShowingIt, 50) << c.kind;
  }

  auto same = [](const CallPlan& a, const CallPlan& b) {
    if (a.steps.size() != b.steps.size() || a.stray.has_value() != b.stray.has_value() ||
        a.dropAfterHangUp.has_value() != b.dropAfterHangUp.has_value())
      return false;
    for (std::size_t i = 0; i < a.steps.size(); ++i)
      if (a.steps[i].bytes != b.steps[i].bytes || a.steps[i].delayMs != b.steps[i].delayMs ||
          a.steps[i].events != b.steps[i].events)
        return false;
    return true;
  };
  int differ = 0;
  for (int call = 0; call < 20; ++call) {
    EXPECT_TRUE(same(ChaosCall(ChaosRun(kChaosAll, 11), call, false),
                     ChaosCall(ChaosRun(kChaosAll, 11), call, false)));
    differ += same(ChaosCall(ChaosRun(kChaosAll, 11), call, false),
                   ChaosCall(ChaosRun(kChaosAll, 12), call, false))
                  ? 0
                  : 1;
  }
  EXPECT_GT(differ, 10);
}

}  // namespace phone_sim_chaos_test
}  // namespace phonesim
