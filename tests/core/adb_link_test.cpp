/*
 * Tests AdbLink against a scripted adb server. FakeServer records what the link opens, sends and
 * closes. Rig advances time in tick steps and answers each new connection the way the server
 * would: OKAY to the transport request, then the phone function's output, then a close, unless
 * that function returns nullopt and the connection is left hanging. The link's events are gathered
 * with the time they were taken, and the tests compare them as short words along with the times
 * poll and hang-up commands arrived. The tests cover call reports, hang-up timing, poll rates,
 * timeouts that drop a phone, device-list changes and a lost server.
 */
#include "core/adb/adb_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/adb/phone_commands.h"
#include "core/telephony_registry_fixtures.h"

namespace dialer::adb {
namespace adb_link_test {

// The adb server's side of every connection the link opens.
class FakeServer : public ServerConnections {
 public:
  void Open(ConnectionId id) override {
    // operator[] creates an empty buffer for the new connection; later Send calls append the
    // link's request bytes to it.
    open[id];
    opened.push_back(id);
  }
  void Send(ConnectionId id, std::string_view bytes) override {
    // A send on an id that is not open fails the test, as does a second close in Close below.
    ASSERT_TRUE(open.count(id)) << "sent on a closed connection";
    open[id].append(bytes);
  }
  void Close(ConnectionId id) override {
    ASSERT_TRUE(open.erase(id)) << "closed twice";
    closed.push_back(id);
  }
  std::map<ConnectionId, std::string> open;
  std::vector<ConnectionId> opened;
  std::vector<ConnectionId> closed;
};

// Builds a telephony registry dump carrying mCallState and, when foreground is given, an
// mPreciseCallState line with that foreground value.
std::string Dump(int call, std::optional<int> foreground = std::nullopt) {
  std::string dump = "last known state:\n  mCallState=" + std::to_string(call) + "\n";
  if (foreground)
    dump += "  mPreciseCallState=Ringing call state: 0, Foreground call state: " +
            std::to_string(*foreground) + ", Background call state: 0\n";
  return dump;
}

struct Received {
  Millis at;
  std::string serial;
  std::string command;
};

// The link with a fake server, the tick of the front end, and phones played
// by a function from (serial, command) to the output, nullopt for silence.
struct Rig {
  FakeServer server;
  // The link is built on the fake, so every connection it asks for lands in server.
  AdbLink link{server};
  Millis now = 0;
  // Id of the connection carrying the track-devices list. Serve never answers it as a shell.
  ConnectionId track = 0;
  std::vector<std::pair<Millis, LinkEvent>> events;
  std::vector<Received> received;
  // Connections whose phone stayed silent. Serve skips them, so they remain open until the link
  // abandons them.
  std::set<ConnectionId> hanging;
  // The default phone answers every command with an idle dump.
  std::function<std::optional<std::string>(const std::string&, const std::string&)> phone =
      [](const std::string&, const std::string&) { return Dump(0, 0); };

  void Start(const std::string& list) {
    link.OnTick(now);
    // The first tick opens the list connection, which must be the first connection ever opened.
    track = server.opened.at(0);
    link.OnConnected(track);
    // "host:track-devices" is 18 bytes, so the prefix is 0x12.
    EXPECT_EQ(server.open[track], "0012host:track-devices");
    link.OnBytes(track, "OKAY");
    List(list);
  }
  void List(const std::string& list) {
    // Below 10 bytes the decimal digit equals the hex digit, so "000" plus the size is the right
    // prefix. For example, "a\tdevice\n" is 9 bytes and becomes "0009".
    link.OnBytes(track, list.size() < 10 ? "000" + std::to_string(list.size()) + list
                                         : EncodeHostRequest(list));
    Serve();
  }
  void Step(Millis ms = AdbLink::kTickPeriodMs) {
    // Advances one tick period at a time and stops at the first tick at or past now + ms, serving
    // the connections after each tick.
    for (Millis end = now + ms; now < end;) {
      now += AdbLink::kTickPeriodMs;
      link.OnTick(now);
      Serve();
    }
  }
  void Serve() {
    // The ids are copied first because answering erases from server.open, and link callbacks may
    // open or close connections while the loop runs.
    std::vector<ConnectionId> ids;
    for (const auto& [id, sent] : server.open)
      if (id != track && !hanging.count(id)) ids.push_back(id);
    for (ConnectionId id : ids) {
      // The link may have closed this connection while an earlier one was being answered.
      if (!server.open.count(id)) continue;
      link.OnConnected(id);
      if (server.open[id] == "0012host:track-devices") {
        track = id;  // the list asked for again
        continue;
      }
      // Skips the 4-digit length prefix. What remains is the transport request.
      const std::string transport = server.open[id].substr(4);
      ASSERT_TRUE(transport.starts_with("host:transport:")) << transport;
      // 15 is the length of "host:transport:".
      const std::string serial = transport.substr(15);
      // Granting the transport makes the link send its shell request on the same connection.
      link.OnBytes(id, "OKAY");
      // The shell request starts after the transport request and both 4-digit prefixes: 8 +
      // transport.size().
      const std::string shell = server.open[id].substr(8 + transport.size());
      ASSERT_TRUE(shell.starts_with("shell:")) << shell;
      received.push_back({now, serial, shell.substr(6)});
      const std::optional<std::string> output = phone(serial, shell.substr(6));
      if (!output) {
        hanging.insert(id);
        continue;
      }
      link.OnBytes(id, "OKAY" + *output);
      // Removed from open before the link hears of the close, as the server is the side that ended
      // it.
      server.open.erase(id);  // the server ends the shell's output by closing
      link.OnClosed(id);
    }
    Collect();
  }
  void Collect() {
    // Stamps each event with the tick at which it was taken.
    for (LinkEvent& event : link.TakeEvents()) events.emplace_back(now, std::move(event));
  }
  // The events as short words, for comparing sequences.
  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (const auto& [at, e] : events) {
      switch (e.kind) {
        case LinkEventKind::Report:
          // Each Report is reduced to its code: Outgoing, InCall, or any other code.
          words.push_back(e.code == StatusCode::Outgoing ? "BCDH"
                          : e.code == StatusCode::InCall ? "ZZTH"
                                                         : "DHGD");
          break;
        case LinkEventKind::CallOverNeverActive:
          words.push_back(e.hungUpByUs ? "over:ours" : "over");
          break;
        case LinkEventKind::PhoneConnected:
          words.push_back("up:" + e.serial);
          break;
        case LinkEventKind::PhoneUnauthorized:
          words.push_back("unauth:" + e.serial);
          break;
        case LinkEventKind::PhoneDropped:
          words.push_back("drop:" + e.serial + (e.offHookSeen ? ":offhook" : ""));
          break;
        case LinkEventKind::ServerUnreachable:
          words.push_back("unreachable");
          break;
        case LinkEventKind::DialNotSent:
          words.push_back("not-sent");
          break;
        case LinkEventKind::DialNotTaken:
          words.push_back("not-taken");
          break;
        case LinkEventKind::Diagnostic:
          words.push_back("diag");
          break;
      }
    }
    return words;
  }
  std::vector<Millis> TimesOf(std::string_view command) const {
    // Arrival times of commands equal to the given one, in order.
    std::vector<Millis> times;
    for (const Received& r : received)
      if (r.command == command) times.push_back(r.at);
    return times;
  }
  // True once any dial ("am start") has reached a phone. The fake phones use it to switch from
  // idle dumps to call dumps.
  bool Dialled() const {
    for (const Received& r : received)
      if (r.command.starts_with("am start")) return true;
    return false;
  }
};

struct CallCase {
  const char* name;
  // The polls after the dial, in turn; the last one repeats.
  std::vector<std::string> dumps;
  std::vector<std::string> words;
  // What "am start" prints when the phone takes the dial. dial_refused replaces it with an error
  // line.
  std::string dialOutput = "Starting: Intent { act=android.intent.action.CALL dat=tel:xxx }\n";
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class AdbCallTest : public testing::TestWithParam<CallCase> {};

TEST_P(AdbCallTest, CallStatesBecomeTheTrackersReports) {
  const CallCase& c = GetParam();
  Rig rig;
  std::size_t next = 0;
  rig.phone = [&](const std::string&, const std::string& command) -> std::optional<std::string> {
    if (command.starts_with("am start")) return c.dialOutput;
    if (!rig.Dialled()) return Dump(0, 0);
    // next is clamped to the last index, so the last dump repeats for the rest of the run.
    const std::string& dump = c.dumps[std::min(next, c.dumps.size() - 1)];
    ++next;
    return dump;
  };
  rig.Start("s1\tdevice\n");
  ASSERT_TRUE(rig.link.Dial("s1", "10086"));
  rig.Step(30000);
  // Every case begins with the phone connecting, before the call's own words.
  std::vector<std::string> expected = {"up:s1"};
  expected.insert(expected.end(), c.words.begin(), c.words.end());
  EXPECT_EQ(rig.Words(), expected);
  // None of these cases sets a hang-up time, so the hang-up key is never sent.
  EXPECT_EQ(rig.TimesOf(std::string(kHangUpCommand)).size(), 0u);
  // Whatever the ending, the phone is left with no call held.
  EXPECT_EQ(rig.link.Phone("s1")->CurrentCall(), AdbPhone::Call::None);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, AdbCallTest,
    testing::Values(
        CallCase{"answered",
                 {Dump(0, 0), Dump(2, 3), Dump(2, 4), Dump(2, 1), Dump(2, 1), Dump(0, 7)},
                 {"BCDH", "ZZTH", "DHGD"}},
        CallCase{"cannot_tell_gives_zzth_at_off_hook",
                 {Dump(2), Dump(2), Dump(0)},
                 {"BCDH", "ZZTH", "DHGD"}},
        CallCase{"precise_not_valid", {Dump(2, -1), Dump(0, -1)}, {"BCDH", "ZZTH", "DHGD"}},
        CallCase{
            "busy_or_rejected", {Dump(2, 3), Dump(2, 4), Dump(0, 7)}, {"BCDH", "DHGD", "over"}},
        CallCase{"garbage_between_polls",
                 {Dump(2, 4), "\x01\x02garbage", Dump(2, 1),
                  std::string(dialer::test::dumps::kServiceMissing), Dump(0, 0)},
                 {"BCDH", "ZZTH", "DHGD"}},
        CallCase{"dual_sim_call_on_second_slot",
                 {std::string(dialer::test::dumps::kTwoSlotsSecondActive),
                  std::string(dialer::test::dumps::kBracedPreciseIdle)},
                 {"BCDH", "ZZTH", "DHGD"}},
        // Ringing of an incoming call is not our dial going off-hook.
        CallCase{"never_off_hook", {Dump(1, 0)}, {"not-taken"}},
        CallCase{"dial_refused",
                 {Dump(0, 0)},
                 {"not-sent"},
                 "Error: Activity not started, unable to resolve Intent\n"}),
    [](const testing::TestParamInfo<CallCase>& p) { return std::string(p.param.name); });

// Off-hook and never active: hung up after the setting's seconds from the
// moment off-hook was seen, once; the row's call ends as ours.
TEST(AdbLinkTest, UnansweredCallIsHungUpAfterTheSettingsSeconds) {
  for (const int seconds : {0, 3, 7}) {
    Rig rig;
    rig.link.SetHangUpAfterSeconds(seconds);
    rig.phone = [&](const std::string&, const std::string& command) -> std::optional<std::string> {
      // The dial and the hang-up key both print nothing.
      if (command.starts_with("am start") || command == kHangUpCommand) return "";
      if (!rig.Dialled()) return Dump(0, 0);
      // The call stays off-hook until the first hang-up key arrives, then reads as over.
      return rig.TimesOf(std::string(kHangUpCommand)).empty() ? Dump(2, 4) : Dump(0, 7);
    };
    rig.Start("s1\tdevice\n");
    ASSERT_TRUE(rig.link.Dial("s1", "10086"));
    rig.Step(60000);
    const std::vector<Millis> hangUps = rig.TimesOf(std::string(kHangUpCommand));
    // Zero seconds turns hang-up off: the call stays off-hook through the whole minute and only
    // BCDH is reported.
    if (seconds == 0) {
      EXPECT_EQ(hangUps.size(), 0u);
      EXPECT_EQ(rig.Words(), (std::vector<std::string>{"up:s1", "BCDH"}));
      continue;
    }
    ASSERT_EQ(hangUps.size(), 1u) << seconds;
    // events[0] is up:s1, so events[1] is the first report, taken as the moment off-hook was seen.
    const Millis offHookAt = rig.events.at(1).first;
    EXPECT_GE(hangUps[0] - offHookAt, seconds * 1000);
    // The key is due at seconds * 1000 after off-hook but is sent on a tick, so it may be up to
    // one tick late.
    EXPECT_LE(hangUps[0] - offHookAt, seconds * 1000 + AdbLink::kTickPeriodMs);
    EXPECT_EQ(rig.Words(), (std::vector<std::string>{"up:s1", "BCDH", "DHGD", "over:ours"}));
  }
}

TEST(AdbLinkTest, ActiveCallsAreNotHungUpAndAKeyThatFailsIsPressedAgain) {
  Rig rig;
  rig.link.SetHangUpAfterSeconds(2);
  bool talking = false;
  rig.phone = [&](const std::string&, const std::string& command) -> std::optional<std::string> {
    if (command.starts_with("am start") || command == kHangUpCommand) return "";
    if (!rig.Dialled()) return Dump(0, 0);
    // The phone ignores the key and stays off-hook, so the link presses it again.
    return Dump(2, talking ? 1 : 4);  // the key does nothing on this phone
  };
  rig.Start("s1\tdevice\n");
  ASSERT_TRUE(rig.link.Dial("s1", "10086"));
  rig.Step(8000);
  const std::vector<Millis> hangUps = rig.TimesOf(std::string(kHangUpCommand));
  ASSERT_EQ(hangUps.size(), 2u);
  // A key that changes nothing is repeated after hangUpRepeatMs, not on every poll.
  EXPECT_EQ(hangUps[1] - hangUps[0], LinkTimings{}.hangUpRepeatMs);
  talking = true;
  rig.Step(20000);
  EXPECT_EQ(rig.TimesOf(std::string(kHangUpCommand)).size(), 3u);  // once more before ZZTH
  // Once active the call is no longer hung up, and with no end seen there is no DHGD.
  EXPECT_EQ(rig.Words(), (std::vector<std::string>{"up:s1", "BCDH", "ZZTH"}));
}

TEST(AdbLinkTest, PollsFastDuringACallAndSlowlyWhenIdle) {
  Rig rig;
  rig.phone = [&](const std::string&, const std::string& command) -> std::optional<std::string> {
    if (command.starts_with("am start")) return "";
    return rig.Dialled() ? Dump(2, 1) : Dump(0, 0);
  };
  rig.Start("s1\tdevice\n");
  rig.Step(10000);
  const std::vector<Millis> idle = rig.TimesOf(std::string(kPollCommand));
  // Idle polls come every 2000 ms from the first tick: 0 through 10 s is six polls.
  ASSERT_EQ(idle.size(), 6u);  // at 0, 2, 4, 6, 8, 10 s
  for (std::size_t i = 1; i < idle.size(); ++i) EXPECT_EQ(idle[i] - idle[i - 1], 2000);
  ASSERT_TRUE(rig.link.Dial("s1", "10086"));
  rig.Step(5000);
  std::vector<Millis> busy = rig.TimesOf(std::string(kPollCommand));
  // Drops the six idle polls and the one sent at once after the dial, leaving only the fast ones.
  busy.erase(busy.begin(), busy.begin() + 7);  // the dial's first poll follows it at once
  ASSERT_GE(busy.size(), 9u);
  for (std::size_t i = 1; i < busy.size(); ++i) EXPECT_EQ(busy[i] - busy[i - 1], 500);
}

// A command unanswered for 5 s is abandoned; three in a row drop the phone
// (one diagnostic line), which comes back when it answers again. An answer
// between two timeouts starts the count again.
TEST(AdbLinkTest, ThreeUnansweredCommandsInARowDropThePhone) {
  Rig rig;
  bool silent = false;
  int answersWhileSilent = 0;
  rig.phone = [&](const std::string&, const std::string& command) -> std::optional<std::string> {
    if (command.starts_with("am start")) return "";
    // The post-decrement lets one command through while answersWhileSilent is 1; at 0 every
    // command goes unanswered.
    if (silent && answersWhileSilent-- <= 0) return std::nullopt;
    return rig.Dialled() ? Dump(2, 4) : Dump(0, 0);
  };
  rig.Start("s1\tdevice\n");
  ASSERT_TRUE(rig.link.Dial("s1", "10086"));
  rig.Step(1000);
  silent = true;
  const std::size_t closedBefore = rig.server.closed.size();
  // 4.9 s of silence is under the 5 s limit, so no connection has been closed yet.
  rig.Step(4900);
  EXPECT_EQ(rig.server.closed.size(), closedBefore) << "abandoned before 5 s";
  // Each next command starts as the last is abandoned: the one after the
  // second timeout is answered.
  while (rig.link.Phone("s1")->TimesOutInARowForTest() < 1) rig.Step();
  // Allows exactly one answer, which must bring the timeout count back to zero.
  answersWhileSilent = 1;
  while (rig.link.Phone("s1")->TimesOutInARowForTest() != 0) rig.Step();
  EXPECT_EQ(rig.server.closed.size() - closedBefore, 2u) << "two abandoned";
  // Timeouts that were interrupted by an answer have not dropped the phone.
  EXPECT_EQ(rig.link.ReadyPhones(), std::vector<std::string>{"s1"});
  // With every command unanswered, 16 s holds three 5 s timeouts in a row. The phone was off-hook,
  // so the drop carries the offhook mark.
  rig.Step(16000);
  EXPECT_EQ(rig.Words(), (std::vector<std::string>{"up:s1", "BCDH", "diag", "drop:s1:offhook"}));
  EXPECT_TRUE(rig.link.ReadyPhones().empty());
  // A dropped phone takes no dials.
  EXPECT_FALSE(rig.link.Dial("s1", "10086"));
  silent = false;
  // The first answered poll brings the phone back.
  rig.Step(8000);
  EXPECT_EQ(rig.Words().back(), "up:s1");
  EXPECT_EQ(rig.link.ReadyPhones(), std::vector<std::string>{"s1"});
}

TEST(AdbLinkTest, TheDeviceListMakesAndDropsPhones) {
  Rig rig;
  rig.phone = [&](const std::string& serial,
                  const std::string& command) -> std::optional<std::string> {
    if (command.starts_with("am start")) return "";
    return serial == "b" && rig.Dialled() ? Dump(2, 4) : Dump(0, 0);
  };
  // An unauthorized device is reported but is not a phone that can dial.
  rig.Start("a\tunauthorized\n");
  EXPECT_FALSE(rig.link.Dial("a", "10086"));
  rig.List("a\tdevice\n");
  rig.List("a\tdevice\nb\tdevice\n");
  EXPECT_EQ(rig.link.ReadyPhones(), (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(rig.link.Dial("b", "10086"));
  // A phone with a call in progress refuses a second dial.
  EXPECT_FALSE(rig.link.Dial("b", "10000")) << "b holds a call";
  rig.Step(2000);
  // Gone mid-call while its poll hangs: the poll's connection is closed.
  rig.hanging.insert(rig.server.opened.back() + 1);
  rig.Step();
  const std::size_t open = rig.server.open.size();
  rig.List("a\tdevice\n");
  // Removing b from the list closes its hanging poll connection, so one connection fewer is open.
  EXPECT_EQ(rig.server.open.size(), open - 1);
  // offline drops a, and listing it as device again brings it back.
  rig.List("a\toffline\n");
  rig.List("a\tdevice\n");
  EXPECT_EQ(rig.Words(), (std::vector<std::string>{"unauth:a", "up:a", "up:b", "BCDH",
                                                   "drop:b:offhook", "drop:a", "up:a"}));
  EXPECT_FALSE(rig.link.Dial("c", "10086"));
  // "abc" has no digit, so the URI would be empty and the dial is refused.
  EXPECT_FALSE(rig.link.Dial("a", "abc")) << "an empty URI is not sent";

  // The server goes away (adb kill-server): every phone drops, the list is
  // asked for again every 2 s, and "unreachable" is not said of a server
  // that was there.
  rig.link.OnClosed(rig.track);
  rig.Serve();
  EXPECT_EQ(rig.Words().back(), "drop:a");
  const std::size_t opened = rig.server.opened.size();
  // The list is asked for again at 2000 ms after the loss, not before.
  rig.Step(1900);
  EXPECT_EQ(rig.server.opened.size(), opened);
  rig.Step(100);
  ASSERT_EQ(rig.server.opened.size(), opened + 1);
  // Serve found the new list request and took it as the track connection.
  EXPECT_EQ(rig.track, rig.server.opened.back());
  rig.link.OnClosed(rig.track);
  rig.Collect();
  // Losing it again says nothing new: a server that was once reached is not called unreachable.
  EXPECT_EQ(rig.Words().back(), "drop:a");
}

TEST(AdbLinkTest, NoServerIsSaidOnceAndTriedAgain) {
  Rig rig;
  for (int i = 0; i < 3; ++i) {
    rig.link.OnTick(rig.now);
    ASSERT_EQ(rig.server.opened.size(), static_cast<std::size_t>(i + 1));
    // Closed before connecting, as a refused connection looks to the link.
    rig.link.OnClosed(rig.server.opened.back());  // refused
    rig.Collect();
    rig.now += LinkTimings{}.serverRetryMs;
  }
  // Three refusals a retry period apart give a single "unreachable".
  EXPECT_EQ(rig.Words(), std::vector<std::string>{"unreachable"});
  // A server that answers FAIL, or garbage, is tried again the same way.
  rig.link.OnTick(rig.now);
  const ConnectionId id = rig.server.opened.back();
  rig.link.OnConnected(id);
  // A FAIL answer to the list request makes the link close the connection.
  rig.link.OnBytes(id, "FAIL0004nope");
  EXPECT_FALSE(rig.server.open.count(id));
  rig.now += LinkTimings{}.serverRetryMs;
  rig.link.OnTick(rig.now);
  const ConnectionId again = rig.server.opened.back();
  rig.link.OnConnected(again);
  // "zzzz" is not a hex length, so the list stream is broken and the link closes it.
  rig.link.OnBytes(again, "OKAYzzzz");
  EXPECT_FALSE(rig.server.open.count(again));
}

}  // namespace adb_link_test
}  // namespace dialer::adb
