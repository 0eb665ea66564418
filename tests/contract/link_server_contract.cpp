// One table of behaviour for the phone link server of either front end.
#include "contract/link_server_contract.h"

#include <gtest/gtest.h>

#include "contract/test_peer.h"

namespace dialer::contract {
namespace link_server_contract {

// The number of events of one kind the driver has recorded so far; the tests wait on these counts.
std::size_t Count(const LinkServerDriver& driver, const std::string& kind) {
  std::size_t n = 0;
  for (const LinkEvent& event : driver.events) n += event.kind == kind ? 1 : 0;
  return n;
}

// A started server with one peer whose "entered" event has already been handled. When Start gives
// 0, no peer is made, so each test asserts the port or the entered count before it touches peer.
struct Connected {
  explicit Connected(const LinkPolicy& policy = kLinkPolicy) : driver(MakeLinkServerDriver()) {
    port = driver->Start(policy);
    if (port == 0) return;
    peer = std::make_unique<TestPeer>(port);
    // The system completes the connect before the server's program sees it, so waiting here is
    // what makes events[0] the "entered" event. A timeout is not reported here; the tests' count
    // checks catch it.
    driver->RunUntil([this] { return Count(*driver, "entered") == 1; });
  }
  std::unique_ptr<LinkServerDriver> driver;
  std::uint16_t port = 0;
  std::unique_ptr<TestPeer> peer;
};

TEST(LinkServerContract, ConnectionsAreNamedAndTheirCloseIsReportedOnce) {
  Connected c;
  ASSERT_NE(c.port, 0);
  ASSERT_TRUE(c.peer->Connected());
  ASSERT_EQ(Count(*c.driver, "entered"), 1u);
  EXPECT_EQ(c.driver->events[0].client, c.peer->Name());  // "127.0.0.1:port"

  // Built with an explicit length of 5: the text holds a zero byte, and a plain C string would end
  // there.
  c.peer->Send(std::string("ZZ\0\xB2;", 5));
  ASSERT_TRUE(c.driver->RunUntil([&] { return Count(*c.driver, "data") == 1; }));
  EXPECT_EQ(c.driver->events[1].client, c.peer->Name());
  EXPECT_EQ(c.driver->events[1].bytes, std::string("ZZ\0\xB2;", 5));  // the zero byte too

  c.peer->Close();
  ASSERT_TRUE(c.driver->RunUntil([&] { return Count(*c.driver, "left") == 1; }));
  // Waiting 200 ms after the first "left" gives a second report time to arrive, and the count must
  // still be one.
  c.driver->RunFor(200);
  EXPECT_EQ(Count(*c.driver, "left"), 1u);
  EXPECT_EQ(c.driver->events.back().client, c.peer->Name());
  EXPECT_FALSE(c.driver->Send(c.peer->Name(), "x"));
}

TEST(LinkServerContract, SendRules) {
  LinkPolicy policy;
  // A small backlog, so one send of 4097 bytes is already past it.
  policy.sendBacklog = 4096;
  Connected c(policy);
  ASSERT_EQ(Count(*c.driver, "entered"), 1u);
  const Text name = c.peer->Name();
  struct Case {
    const char* what;
    Text client;
    Text bytes;
    bool sent;
  } cases[] = {
      {"empty client", "", "x", false},
      {"empty client, no bytes", "", "", false},
      {"unknown client", "127.0.0.1:1", "x", false},
      {"name with a space after", name + " ", "x", false},
      {"IPv6 form of the name", "::ffff:" + name, "x", false},
      {"unknown client, no bytes", "127.0.0.1:1", "", false},
      {"no bytes", name, "", true},
      {"more than the backlog at once", name, Text(policy.sendBacklog + 1, '1'), false},
      {"a dial", name, "\xB2\xA6\xBA\xC5;1", true},
  };
  // Each case is checked alone. Only the exact name is accepted: a trailing space or the
  // IPv6-mapped form is refused. An empty send to a known client counts as sent.
  for (const Case& k : cases) EXPECT_EQ(c.driver->Send(k.client, k.bytes), k.sent) << k.what;
  // Only the one that went out arrives, whole.
  Text received;
  // The dial is 6 bytes: 4 GBK bytes plus ";1". After they arrive, 100 ms more catches anything
  // extra, such as part of the refused 4097-byte send.
  ASSERT_TRUE(c.driver->RunUntil([&] {
    received += c.peer->TakeReceived();
    return received.size() >= 6;
  }));
  c.driver->RunFor(100);
  received += c.peer->TakeReceived();
  EXPECT_EQ(received, "\xB2\xA6\xBA\xC5;1");
}

TEST(LinkServerContract, APeerThatStopsReadingGetsItsSendsRefusedPastTheBacklog) {
  LinkPolicy policy;
  // 16 KiB chunks against a 64 KiB backlog: the refusal should come only after the system's
  // buffers and then this backlog are full.
  policy.sendBacklog = 64 * 1024;
  Connected c(policy);
  ASSERT_EQ(Count(*c.driver, "entered"), 1u);
  const Text chunk(16 * 1024, '7');
  // The system's buffers fill first (some MiB on loopback); then ours.
  int accepted = 0;
  bool refused = false;
  // At most 8192 chunks, 128 MiB in all. Every 16 chunks the server gets 1 ms to handle its
  // events.
  for (int i = 0; i < 8192 && !refused; ++i) {
    refused = !c.driver->Send(c.peer->Name(), chunk);
    accepted += refused ? 0 : 1;
    if (i % 16 == 15) c.driver->RunFor(1);
  }
  EXPECT_TRUE(refused) << accepted << " chunks taken";
  EXPECT_GT(accepted, 0);
  // The connection is still there: it is only refused more for now.
  EXPECT_EQ(Count(*c.driver, "left"), 0u);
}

TEST(LinkServerContract, TheDeadPeerBoundIsTheOneSet) {
  // Both the default bound and 30 seconds are checked.
  for (int seconds : {kLinkPolicy.deadPeerSeconds, 30}) {
    LinkPolicy policy;
    policy.deadPeerSeconds = seconds;
    Connected c(policy);
    ASSERT_EQ(Count(*c.driver, "entered"), 1u);
    const KeepAliveTimings t = c.driver->AppliedKeepAlive(c.peer->Name());
    // The time before a silent peer is dropped. It must lie between 90% and 100% of the bound: for
    // 30, from 27 (30 * 9 / 10 in integers) to 30.
    const int total = t.idleSeconds + t.intervalSeconds * t.probes;
    EXPECT_GT(t.intervalSeconds, 0) << seconds;
    EXPECT_LE(total, seconds);
    EXPECT_GE(total, seconds * 9 / 10);
  }
}

}  // namespace link_server_contract
}  // namespace dialer::contract
