/*
 * Tests the phone link server over loopback. The fixture starts a server on a free port and
 * records every link event in arrival order, so a test can index the events as a fixed sequence.
 * Test phones connect, send and close, and the tests check each event's kind, client address and
 * bytes. They also check that SendToClient matches only an exact client address, that a second
 * listener on a taken port just stays off, that destroying the server closes phones without "left"
 * events, and the socket options set on each accepted connection.
 */
#include "qt/phone_link_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QTcpSocket>
#include <memory>
#include <string>
#include <vector>

#include "link_event_recorder.h"
#include "phone_link_test_phone.h"
#include "qt_test_support.h"

namespace dialer {
namespace phone_link_server_test {

using test::TestPhone;
using test::WaitFor;

using Event = contract::LinkEvent;

struct ServerFixture {
  ServerFixture() {
    // Port 0 lets the system pick a free port, which Port() then reports, so tests never clash
    // over a fixed port.
    server->Listen(0);
    test::RecordLinkEvents(*server, events);
  }
  // Counts recorded events of one kind, e.g. "entered" twice and "data" once gives
  // Count("entered") == 2.
  std::size_t Count(const std::string& kind) const {
    std::size_t n = 0;
    for (const Event& e : events) n += e.kind == kind ? 1 : 0;
    return n;
  }
  // Waits for at least n, not exactly n, so further events arriving meanwhile do not make the wait
  // fail.
  bool WaitFor(const std::string& kind, std::size_t n) {
    return test::WaitFor([&] { return Count(kind) >= n; });
  }

  // Held by pointer so a test can destroy the server while phones are still connected.
  std::unique_ptr<PhoneLinkServer> server = std::make_unique<PhoneLinkServer>();
  std::vector<Event> events;
};

TEST(PhoneLinkServerTest, EventsNameTheConnectionAndCarryTheBytes) {
  ServerFixture f;
  ASSERT_TRUE(f.server->IsListening());
  // A nonzero port shows the system gave the listener a real port.
  ASSERT_NE(f.server->Port(), 0);
  TestPhone phone(f.server->Port());
  ASSERT_TRUE(f.WaitFor("entered", 1));
  const Text client = phone.ClientAddress();
  // Nothing else can have happened yet, so the first event is this phone's "entered".
  EXPECT_EQ(f.events[0].client, client);
  EXPECT_EQ(f.events[0].bytes, "");
  EXPECT_EQ(f.server->ConnectionCount(), 1u);

  // The length constructor keeps all 5 bytes; built from the literal alone, the string would stop
  // at the zero byte.
  phone.Send(std::string("ZZ\0\xB2;", 5));
  ASSERT_TRUE(f.WaitFor("data", 1));
  EXPECT_EQ(f.events[1].client, client);
  EXPECT_EQ(f.events[1].bytes, std::string("ZZ\0\xB2;", 5));  // every byte, zero included

  phone.Disconnect();
  ASSERT_TRUE(f.WaitFor("left", 1));
  // "left" is the newest event, so back() holds it.
  EXPECT_EQ(f.events.back().client, client);
  EXPECT_EQ(f.server->ConnectionCount(), 0u);
}

TEST(PhoneLinkServerTest, SendMatchesTheClientAddressByteForByte) {
  ServerFixture f;
  TestPhone phone(f.server->Port());
  ASSERT_TRUE(f.WaitFor("entered", 1));
  const Text client = phone.ClientAddress();

  // Each near miss fails: empty, padded on either side, the IPv6-mapped spelling and a different
  // port.
  EXPECT_FALSE(f.server->SendToClient("", "x"));
  EXPECT_FALSE(f.server->SendToClient(client + " ", "x"));
  EXPECT_FALSE(f.server->SendToClient(" " + client, "x"));
  EXPECT_FALSE(f.server->SendToClient("::ffff:" + client, "x"));
  EXPECT_FALSE(f.server->SendToClient("127.0.0.1:1", "x"));
  EXPECT_TRUE(f.server->SendToClient(client, ""));  // nothing to send is done at once
  EXPECT_TRUE(f.server->SendToClient(client, "\xB2\xA6\xBA\xC5;1"));
  // Six bytes is the one matching payload, so anything sent by the failed calls would show up as
  // extra bytes.
  ASSERT_TRUE(phone.WaitReceived(6));
  EXPECT_EQ(phone.Received(), "\xB2\xA6\xBA\xC5;1");  // only the one that matched

  phone.Disconnect();
  ASSERT_TRUE(f.WaitFor("left", 1));
  // Once the phone has left, its address matches no connection.
  EXPECT_FALSE(f.server->SendToClient(client, "x"));
}

TEST(PhoneLinkServerTest, TwoConnectionsAreTwoClients) {
  ServerFixture f;
  TestPhone first(f.server->Port());
  ASSERT_TRUE(f.WaitFor("entered", 1));
  TestPhone second(f.server->Port());
  ASSERT_TRUE(f.WaitFor("entered", 2));
  ASSERT_NE(first.ClientAddress(), second.ClientAddress());
  EXPECT_EQ(f.events[1].client, second.ClientAddress());

  first.Send("A");
  // Waiting for the first "data" before the second send fixes the order of events 2 and 3.
  ASSERT_TRUE(f.WaitFor("data", 1));
  second.Send("B");
  ASSERT_TRUE(f.WaitFor("data", 2));
  EXPECT_EQ(f.events[2].client, first.ClientAddress());
  EXPECT_EQ(f.events[2].bytes, "A");
  EXPECT_EQ(f.events[3].client, second.ClientAddress());
  EXPECT_EQ(f.events[3].bytes, "B");

  EXPECT_TRUE(f.server->SendToClient(first.ClientAddress(), "1"));
  EXPECT_TRUE(f.server->SendToClient(second.ClientAddress(), "2"));
  ASSERT_TRUE(first.WaitReceived(1));
  ASSERT_TRUE(second.WaitReceived(1));
  EXPECT_EQ(first.Received(), "1");
  EXPECT_EQ(second.Received(), "2");
}

TEST(PhoneLinkServerTest, SecondListenerOnTheSamePortFailsSilently) {
  ServerFixture f;
  PhoneLinkServer second;
  // This port is already held by the fixture's server.
  second.Listen(f.server->Port());
  EXPECT_FALSE(second.IsListening());
  // A port of 0 is how a failed listener reports that it is not listening.
  EXPECT_EQ(second.Port(), 0);
  // The first one is untouched and still takes phones.
  TestPhone phone(f.server->Port());
  ASSERT_TRUE(f.WaitFor("entered", 1));
  // The second server has no connections, so even a live client address fails.
  EXPECT_FALSE(second.SendToClient(phone.ClientAddress(), "x"));
}

TEST(PhoneLinkServerTest, ShutdownClosesConnectionsWithoutClientLeft) {
  ServerFixture f;
  TestPhone first(f.server->Port());
  TestPhone second(f.server->Port());
  ASSERT_TRUE(f.WaitFor("entered", 2));
  // Destroys the server while both phones are still connected.
  f.server.reset();
  EXPECT_TRUE(first.WaitDisconnected());
  EXPECT_TRUE(second.WaitDisconnected());
  // Closing connections at shutdown reports no "left" event.
  EXPECT_EQ(f.Count("left"), 0u);
}

TEST(PhoneLinkServerTest, AcceptedConnectionsProbeForAPhoneThatVanished) {
  // A phone that drops off the Wi-Fi sends nothing more, not even a close;
  // only the connection's own timers can find out. Their effect takes a
  // minute, so here the settings themselves are checked.
  ServerFixture f;
  TestPhone phone(f.server->Port());
  ASSERT_TRUE(f.WaitFor("entered", 1));
  // Each accepted socket is a child of the server, one per connection.
  const auto sockets = f.server->findChildren<QTcpSocket*>();
  ASSERT_EQ(sockets.size(), 1);
  // The native descriptor is needed to read options with getsockopt.
  const int fd = static_cast<int>(sockets.front()->socketDescriptor());
  auto option = [fd](int level, int name) {
    // Starting at -1 means a failed read gives a value the checks below reject.
    int value = -1;
    socklen_t size = sizeof value;
    getsockopt(fd, level, name, &value, &size);
    return value;
  };
  EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
  const int idle = option(IPPROTO_TCP, TCP_KEEPIDLE);
  const int interval = option(IPPROTO_TCP, TCP_KEEPINTVL);
  const int probes = option(IPPROTO_TCP, TCP_KEEPCNT);
  // Probing starts after idle seconds, then fails after probes tries spaced interval apart, so a
  // dead phone is noticed after idle + interval * probes seconds. For example, 10 + 5 * 3 = 25
  // must not exceed deadPeerSeconds.
  EXPECT_LE(idle + interval * probes, kLinkPolicy.deadPeerSeconds);
  EXPECT_GT(interval, 0);
  // TCP_USER_TIMEOUT is in milliseconds, hence the factor 1000. It limits how long sent data may
  // go unacknowledged, which keepalive probes alone do not cover.
  EXPECT_EQ(option(IPPROTO_TCP, TCP_USER_TIMEOUT), kLinkPolicy.deadPeerSeconds * 1000);
}

}  // namespace phone_link_server_test
}  // namespace dialer
