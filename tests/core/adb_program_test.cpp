// Phones on the adb link as the program sees them: they connect, take the
// dials, report and drop as TCP phones do; a call over without ever being
// active finishes its row as unanswered.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/event_script.h"
#include "common/fake_adb_server.h"
#include "core/adb/adb_server_start.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace adb_program_test {

using namespace test;

// The numbers of the dial commands a phone got, in order.
std::vector<std::string> AdbDials(AdbRig& rig, const std::string& serial) {
  std::vector<std::string> numbers;
  for (const std::string& command : rig.server.phones[serial].dialled) {
    const std::size_t at = command.find("tel:");
    numbers.push_back(command.substr(at + 4, command.find('\'', at) - at - 4));
  }
  return numbers;
}

std::string ConnectedTimes(const DialerProgram& program) {
  std::string marks;
  for (int row = 0; row < program.Rows().RowCount(); ++row)
    marks += program.Times().Of(row).inCall != 0 ? 'c' : '.';
  return marks;
}

TEST(AdbProgram, ABatchOfAnsweredUnansweredAndBusyCallsFinishesEveryRow) {
  AdbRig rig;
  rig.program.SetHangUpAfterSeconds(3);
  FakeAdbServer::FakePhone& phone = rig.server.phones["s1"];
  phone.plans = {AnsweredPlan(), NeverAnsweredPlan(), BusyPlan(), AnsweredPlan(), BusyPlan()};
  rig.server.devices = "s1\tdevice\n";
  // Row 4 has a label of its own already, which its busy call keeps.
  RunScript(rig, {Import("111\r\n222\r\n333\r\n444\r\n555\r\n"), Key(4, '1')});
  rig.Run(1000);
  RunScript(rig, {ExpectPhone("s1"), ExpectBoxes({Text(texts::kPhoneConnected)}), Start()});
  rig.Run(60000);
  EXPECT_EQ(AdbDials(rig, "s1"), (std::vector<std::string>{"111", "222", "333", "444", "555"}));
  EXPECT_EQ(phone.hangUps, 1);
  RunScript(rig, {ExpectMarks("xxxxx"), ExpectLabels(".33.1"), ExpectDialCounts({1, 1, 1, 1, 1})});
  EXPECT_EQ(ConnectedTimes(rig.program), "c..c.");
  for (int row = 0; row < 5; ++row) EXPECT_NE(rig.program.Times().Of(row).ended, 0) << row;
}

// The setting comes from 设置.ini in the data folder, when the window is made.
TEST(AdbProgram, TheHangUpSecondsComeFromTheSettingsFile) {
  AdbRig rig;
  std::ofstream(rig.dir.Path() / std::filesystem::path(u8"设置.ini"), std::ios::binary)
      << "[拨号]\r\n无人接听挂断秒数=2\r\n";
  rig.program.Handle(events::WindowCreated{});
  rig.server.phones["s1"].plans = {NeverAnsweredPlan()};
  rig.server.devices = "s1\tdevice\n";
  RunScript(rig, {Import("111\r\n"), Start()});
  rig.Run(10000);
  EXPECT_EQ(rig.server.phones["s1"].hangUps, 1);
  RunScript(rig, {ExpectMarks("x"), ExpectLabels("3")});
}

// Without the hang-up setting an unanswered call rings on, and the batch
// waits for it as for any call.
TEST(AdbProgram, WithoutTheSettingAnUnansweredCallIsWaitedFor) {
  AdbRig rig;
  rig.server.phones["s1"].plans = {NeverAnsweredPlan()};
  rig.server.devices = "s1\tdevice\n";
  RunScript(rig, {Import("111\r\n222\r\n"), Start()});
  rig.Run(60000);
  EXPECT_EQ(AdbDials(rig, "s1"), (std::vector<std::string>{"111"}));
  EXPECT_EQ(rig.server.phones["s1"].hangUps, 0);
  RunScript(rig, {ExpectMarks(".."), ExpectLabels("..")});
}

// A device removed before its call was seen off-hook owes the dial again;
// one removed mid-call does not, as for a TCP phone that dropped.
TEST(AdbProgram, APhoneThatGoesAwayIsAPhoneThatDropped) {
  for (const bool offHook : {false, true}) {
    SCOPED_TRACE(offHook ? "off-hook seen" : "dial only");
    AdbRig rig;
    // Dial only: the phone still idle when it goes.
    rig.server.phones["s1"].plans = {offHook ? NeverAnsweredPlan() : std::vector{RegistryDump(0)},
                                     AnsweredPlan()};
    rig.server.devices = "s1\tdevice\n";
    RunScript(rig, {Import("111\r\n222\r\n"), Start()});
    rig.Run(offHook ? 2500 : 1200);
    ASSERT_EQ(AdbDials(rig, "s1").size(), 1u);
    rig.server.devices = "";
    rig.Run(200);
    RunScript(rig, {ExpectBoxes({Text(texts::kPhoneConnected), Text(texts::kPhoneDisconnected)}),
                    ExpectPhone("s1")});
    EXPECT_TRUE(rig.program.OpenConnections().empty());
    rig.server.phones["s1"].call.clear();
    rig.server.devices = "s1\tdevice\n";
    rig.Run(5000);
    const std::vector<std::string> expected =
        offHook ? std::vector<std::string>{"111"} : std::vector<std::string>{"111", "111", "222"};
    EXPECT_EQ(AdbDials(rig, "s1"), expected);
  }
}

// A number with no digit for a tel: URI cannot be given to an adb phone at
// all: its row gets 号码有误 and the batch dials the next one at once. A
// TCP phone still gets the number as written.
TEST(AdbProgram, ANumberWithNothingToDialIsPassedOverAsBadNumber) {
  for (const bool severalPhones : {false, true}) {
    SCOPED_TRACE(severalPhones ? "several phones" : "one phone");
    AdbRig rig;
    if (severalPhones) {
      std::ofstream(rig.dir.Path() / std::filesystem::path(u8"设置.ini"), std::ios::binary)
          << "[拨号]\r\n多部手机同时拨号=是\r\n";
      rig.program.Handle(events::WindowCreated{});
    }
    rig.server.devices = "s1\tdevice\n";
    // "张三" in GBK, dashes, then letters at the list's end.
    RunScript(rig, {Import("abc\r\n111\r\n\xD5\xC5\xC8\xFD\r\n--\r\n222\r\nx\r\n")});
    rig.Run(500);
    RunScript(rig, {Start()});
    rig.Run(20000);
    EXPECT_EQ(AdbDials(rig, "s1"), (std::vector<std::string>{"111", "222"}));
    RunScript(rig, {ExpectMarks("bxbbxb")});
    // Each row once: the batch is not stuck on any of them.
    EXPECT_EQ(std::count_if(rig.front.diagnostics.begin(), rig.front.diagnostics.end(),
                            [](const std::string& line) {
                              return line.find("nothing of its number") != std::string::npos;
                            }),
              4);
  }

  // The same list on a TCP phone: the letters go out as written.
  ScriptRig tcp;
  RunScript(tcp, {Enter("A"), Import("abc\r\n111\r\n"), Start(), Ticks(), ExpectDials({"abc"}),
                  ExpectMarks("..")});
}

// A dial the phone takes ("Starting: Intent") but never places goes out
// once more; lost again, its row gets 未拨出 and the batch goes on. A
// phone that places the second one finishes the row as usual.
TEST(AdbProgram, ADialNeverTakenOffHookIsSentTwiceThenPassedOver) {
  const std::vector<std::string> idle{RegistryDump(0, 0)};
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> plans;
    std::vector<std::string> dials;
    std::string marks;
  };
  const Case cases[] = {
      {"never",
       {idle, idle, AnsweredPlan(), idle, idle},
       {"111", "111", "222", "333", "333"},
       "uxu"},
      {"second time",
       {idle, AnsweredPlan(), AnsweredPlan(), AnsweredPlan()},
       {"111", "111", "222", "333"},
       "xxx"},
  };
  for (const bool severalPhones : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (severalPhones ? ", several phones" : ""));
      AdbRig rig;
      if (severalPhones) {
        std::ofstream(rig.dir.Path() / std::filesystem::path(u8"设置.ini"), std::ios::binary)
            << "[拨号]\r\n多部手机同时拨号=是\r\n";
        rig.program.Handle(events::WindowCreated{});
      }
      rig.server.phones["s1"].plans = {c.plans.begin(), c.plans.end()};
      rig.server.devices = "s1\tdevice\n";
      RunScript(rig, {Import("111\r\n222\r\n333\r\n"), Start()});
      rig.Run(120000);
      EXPECT_EQ(AdbDials(rig, "s1"), c.dials);
      RunScript(rig, {ExpectMarks(c.marks), ExpectLabels("...")});
      if (!severalPhones) {
        EXPECT_EQ(rig.program.RowCursor(), 3);
      }
    }
  }
}

// The newest phone takes the dials, whichever link it came on; when it goes
// the one before takes them again.
TEST(AdbProgram, TheNewestPhoneTakesTheDials) {
  AdbRig rig;
  RunScript(rig, {Enter("A"), Import("111\r\n222\r\n333\r\n"), Start(), Ticks()});
  rig.server.devices = "s1\tdevice\n";
  rig.Run(1000);
  RunScript(rig, {ExpectPhone("s1"), Call("A")});
  rig.Run(1500);
  EXPECT_EQ(AdbDials(rig, "s1"), (std::vector<std::string>{"222"}));
  rig.server.devices = "";
  rig.Run(200);
  RunScript(rig, {ExpectPhone("A"), TestDial("10086"), ExpectDials({"111", "10086"})});
}

// A test dial's call is the user's: over without being active, it finishes
// no row.
TEST(AdbProgram, ATestDialsCallFinishesNoRow) {
  AdbRig rig;
  rig.program.SetHangUpAfterSeconds(2);
  rig.server.phones["s1"].plans = {NeverAnsweredPlan()};
  rig.server.devices = "s1\tdevice\n";
  RunScript(rig, {Import("111\r\n")});
  rig.Run(500);
  RunScript(rig, {TestDial("10086")});
  rig.Run(10000);
  EXPECT_EQ(AdbDials(rig, "s1"), (std::vector<std::string>{"10086"}));
  EXPECT_EQ(rig.server.phones["s1"].hangUps, 1);
  RunScript(rig, {ExpectMarks("."), ExpectLabels(".")});
}

TEST(AdbProgram, AnUnauthorisedDeviceAsksForUsbDebuggingOnce) {
  AdbRig rig;
  rig.server.devices = "s1\tunauthorized\n";
  rig.Run(3000);
  RunScript(rig, {ExpectBoxes({Text(texts::kAllowUsbDebugging)}), ExpectPhone("")});
  rig.server.devices = "s1\tdevice\n";
  rig.Run(1000);
  RunScript(rig, {ExpectBoxes({Text(texts::kAllowUsbDebugging), Text(texts::kPhoneConnected)}),
                  ExpectPhone("s1")});
}

// No server: adb is started once, the first that starts of the places in
// their order; without any, nothing but a line for support.
TEST(AdbProgram, NoServerStartsAdbOnceFromTheFirstPlaceThatHasIt) {
  for (const bool found : {true, false}) {
    ScriptRig rig;
    FakeAdbServer server;
    server.listening = false;
    adb::AdbServerSetup setup;
    setup.port = 5099;
    setup.places.pathVariable = "/a:/b";
    rig.program.UseAdbServer(server, setup);
    const std::vector<std::filesystem::path> candidates = adb::AdbCandidates(setup.places);
    if (found) rig.front.startablePrograms = {candidates.at(1)};
    for (std::int64_t now = 100; now <= 10000; now += 100) {
      rig.program.Handle(events::AdbTick{now});
      server.Serve(rig.program);
    }
    ASSERT_EQ(rig.front.startsAsked.size(), found ? 2u : candidates.size());
    for (std::size_t i = 0; i < rig.front.startsAsked.size(); ++i) {
      EXPECT_EQ(rig.front.startsAsked[i].first, candidates[i]);
      EXPECT_EQ(rig.front.startsAsked[i].second,
                (std::vector<std::string>{"-P", "5099", "start-server"}));
    }
    EXPECT_TRUE(rig.front.boxes.empty());
    rig.program.StopUsingAdbServer();
  }
}

struct PlacesCase {
  const char* name;
  bool windows;
  adb::AdbSearchPlaces places;
  std::vector<std::filesystem::path> expected;
};

class AdbCandidatesTest : public testing::TestWithParam<PlacesCase> {};

TEST_P(AdbCandidatesTest, PathThenProgramFolderThenTheSdk) {
  const PlacesCase& c = GetParam();
  adb::AdbSearchPlaces places = c.places;
  places.windows = c.windows;
  EXPECT_EQ(adb::AdbCandidates(places), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, AdbCandidatesTest,
    testing::Values(PlacesCase{"linux",
                               false,
                               {"/usr/local/bin::/usr/bin:", "/opt/dialer", "/home/u", "C:/ignored",
                                false},
                               {"/usr/local/bin/adb", "/usr/bin/adb", "/opt/dialer/adb",
                                "/home/u/Android/Sdk/platform-tools/adb"}},
                    PlacesCase{"windows",
                               true,
                               {"C:/Windows;C:/tools", "C:/dialer", "C:/Users/u",
                                "C:/Users/u/AppData/Local", true},
                               {"C:/Windows/adb.exe", "C:/tools/adb.exe", "C:/dialer/adb.exe",
                                std::filesystem::path("C:/Users/u/AppData/Local") / "Android" /
                                    "Sdk" / "platform-tools" / "adb.exe"}},
                    PlacesCase{"nothing", false, {}, {}}),
    [](const testing::TestParamInfo<PlacesCase>& p) { return std::string(p.param.name); });

}  // namespace adb_program_test
}  // namespace dialer
