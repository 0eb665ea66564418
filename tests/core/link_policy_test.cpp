#include "core/link/link_policy.h"

#include <gtest/gtest.h>

#include <limits>

namespace dialer {
namespace link_policy_test {

TEST(LinkPolicyTest, KeepAliveEndsADeadPeerWithinTheBoundWhateverTheProbeCount) {
  // The probes we choose where we can, and the number a system sends whatever
  // we ask: both must give up on a vanished phone after about the same minute.
  for (int probes : {1, kLinkPolicy.keepAliveProbes, kLinkPolicy.fixedKeepAliveProbes}) {
    const KeepAliveTimings t = KeepAliveFor(kLinkPolicy.deadPeerSeconds, probes);
    const int total = t.idleSeconds + t.intervalSeconds * t.probes;
    EXPECT_EQ(t.probes, probes);
    EXPECT_GT(t.idleSeconds, 0) << probes;
    EXPECT_GT(t.intervalSeconds, 0) << probes;
    EXPECT_LE(total, kLinkPolicy.deadPeerSeconds) << probes;
    EXPECT_GE(total, kLinkPolicy.deadPeerSeconds * 9 / 10) << probes;
  }
  // A bound too small to split still probes, at once and every second.
  const KeepAliveTimings tiny = KeepAliveFor(1, 10);
  EXPECT_EQ(tiny.idleSeconds, 1);
  EXPECT_EQ(tiny.intervalSeconds, 1);
}

TEST(LinkPolicyTest, ClientNamesAreDottedQuadColonPort) {
  EXPECT_EQ(ClientName(0x7F000001, 51000), "127.0.0.1:51000");
  EXPECT_EQ(ClientName(0xC0A80114, 1), "192.168.1.20:1");
  EXPECT_EQ(ClientName(0xFFFFFFFF, 65535), "255.255.255.255:65535");
  EXPECT_EQ(ClientName(0, 0), "0.0.0.0:0");
}

TEST(LinkPolicyTest, SendDecisions) {
  LinkPolicy policy;
  policy.sendBacklog = 100;
  constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max();
  struct Case {
    const char* client;
    bool known;
    std::size_t waiting, bytes;
    SendDecision want;
  } cases[] = {
      {"", true, 0, 5, SendDecision::Refuse},  // an empty name names nothing
      {"", true, 0, 0, SendDecision::Refuse},
      {"1.2.3.4:5", false, 0, 5, SendDecision::Refuse},
      {"1.2.3.4:5", false, 0, 0, SendDecision::Refuse},
      {"1.2.3.4:5", true, 0, 0, SendDecision::Done},    // nothing to send
      {"1.2.3.4:5", true, 100, 0, SendDecision::Done},  // even with a full backlog
      {"1.2.3.4:5", true, 0, 5, SendDecision::Queue},
      {"1.2.3.4:5", true, 95, 5, SendDecision::Queue},  // exactly the bound
      {"1.2.3.4:5", true, 96, 5, SendDecision::Refuse},
      {"1.2.3.4:5", true, 0, 101, SendDecision::Refuse},
      {"1.2.3.4:5", true, 1, kHuge, SendDecision::Refuse},  // no wrap-around
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideSend(c.client, c.known, c.waiting, c.bytes, policy), c.want)
        << "'" << c.client << "' known " << c.known << " waiting " << c.waiting << " bytes "
        << c.bytes;
}

TEST(LinkPolicyTest, AddressesForPhoneDropLoopbackAndEmptiesAndKeepTen) {
  EXPECT_EQ(AddressesForPhone({"127.0.0.1", "", "10.0.0.2", "127.0.1.1", "192.168.1.20"}),
            (TextList{"10.0.0.2", "192.168.1.20"}));
  // "127" only as the first part of the quad means loopback.
  EXPECT_EQ(AddressesForPhone({"10.127.0.1", "1270.0.0.1"}),
            (TextList{"10.127.0.1", "1270.0.0.1"}));
  TextList many;
  for (int i = 0; i < 12; ++i) many.push_back("10.0.0." + std::to_string(i));
  const TextList shown = AddressesForPhone(many);
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_EQ(shown.back(), "10.0.0.9");
  EXPECT_TRUE(AddressesForPhone({}).empty());
}

}  // namespace link_policy_test
}  // namespace dialer
