// Several phones on one list, driven through the program's door: who dials
// which row, what happens when a phone drops, stays silent or reconnects,
// the journal's claims and a restore with several claimed rows, and each
// phone's own pacing.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/fake_front_end.h"
#include "common/recording_journal.h"
#include "common/temp_dir.h"
#include "core/link/message_codec.h"
#include "core/pacing_fakes.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace team_program_test {

const std::string kA = "10.0.0.1:4001";
const std::string kB = "10.0.0.2:4002";
const std::string kC = "10.0.0.3:4003";

struct Rig {
  test::TempDir dir;
  test::FakeFrontEnd front;
  test::FakeWallClock clock;
  test::FakeRandomSource random;
  test::FakeJournalStore journals;
  std::unique_ptr<DialerProgram> program;

  explicit Rig(const std::string& more = {}) {
    front.dataFolder = dir.Path();
    std::ofstream(dir.Path() / std::filesystem::path(u8"设置.ini"), std::ios::binary)
        << "[拨号]\r\n多部手机同时拨号=是\r\n" + more;
    clock.Set(2025, 3, 14, 10, 0);
    Boot();
  }
  void Boot() {
    program = std::make_unique<DialerProgram>(front);
    program->UsePacingSeams(clock, random);
    program->Handle(events::WindowCreated{});
    program->Handle(events::ListenSucceeded{journals});
  }
  void Enter(const std::string& client) {
    front.Accept(client);
    program->Handle(events::ClientEntered{client});
  }
  void Leave(const std::string& client) {
    front.Refuse(client);
    program->Handle(events::ClientLeft{client});
  }
  void Report(const std::string& client, const std::string& bytes) {
    program->Handle(events::DataArrived{client, bytes});
  }
  void Import(const std::string& bytes) {
    program->Handle(events::NumberFileChosen{dir.Write("list.txt", bytes)});
  }
  void Tick() {
    if (front.timerPeriod > 0) program->Handle(events::Tick{});
  }
  // The numbers each connection was told to dial.
  TextList Dials(const std::string& client) {
    TextList numbers;
    for (const Text& bytes : front.sentTo[client])
      numbers.push_back(bytes.substr(texts::kDialPrefix.size()));
    return numbers;
  }
  Text Cell(int row, Column column) const { return program->Rows().CellText(row, column); }
};

TEST(TeamProgram, EveryIdlePhoneClaimsTheNextRowAndACallEndFreesOnlyItsPhone) {
  Rig rig;
  ASSERT_TRUE(rig.program->TeamMode());
  rig.Import("111\r\n\r\n222\r\n333\r\n444\r\n555\r\n");
  for (const std::string& client : {kA, kB, kC}) rig.Enter(client);
  rig.front.boxes.clear();
  rig.program->Handle(events::StartClicked{});
  rig.Tick();
  EXPECT_EQ(rig.Dials(kA), TextList{"111"});
  EXPECT_EQ(rig.Dials(kB), TextList{"222"});  // the blank row passed over
  EXPECT_EQ(rig.Dials(kC), TextList{"333"});
  EXPECT_EQ(rig.Cell(0, PhoneColumn), "10.0.0.1");
  EXPECT_EQ(rig.Cell(3, PhoneColumn), "10.0.0.3");
  // Claims reach the journal in a transaction of their own before the dial.
  EXPECT_EQ(rig.journals.session.claims,
            (std::map<int, Text>{{0, "10.0.0.1"}, {2, "10.0.0.2"}, {3, "10.0.0.3"}}));

  // B's call ends: only B's row is done, and only B dials again.
  rig.Report(kB, "BCDH;ZZTH;DHGD;");
  EXPECT_EQ(rig.Cell(2, StatusColumn), texts::kRowDone);
  EXPECT_EQ(rig.Cell(0, StatusColumn), "");
  rig.Tick();
  EXPECT_EQ(rig.Dials(kB), (TextList{"222", "444"}));
  EXPECT_EQ(rig.Dials(kA).size(), 1u);
  // A's report of a call of its own does not end C's.
  rig.Report(kA, "BCDH;ZZTH;");
  rig.Report(kC, "BCDH;");
  rig.Report(kA, "DHGD;");
  rig.Tick();
  EXPECT_EQ(rig.Dials(kA), (TextList{"111", "555"}));
  EXPECT_EQ(rig.Dials(kC).size(), 1u);
  EXPECT_EQ(rig.journals.session.claims,
            (std::map<int, Text>{{3, "10.0.0.3"}, {4, "10.0.0.2"}, {5, "10.0.0.1"}}));
  // The status label shows the latest report of any phone.
  EXPECT_EQ(rig.front.status, StatusText(StatusCode::HungUp));
  // The test dial goes to the newest connection.
  rig.program->Handle(events::TestDialClicked{"999"});
  EXPECT_EQ(rig.Dials(kC).back(), "999");
}

TEST(TeamProgram, APhoneThatDropsGivesItsRowBackBeforeItsCallIsUpAndInterruptsItAfter) {
  Rig rig;
  rig.Import("111\r\n222\r\n333\r\n");
  rig.Enter(kA);
  rig.Enter(kB);
  rig.program->Handle(events::StartClicked{});
  rig.Tick();
  ASSERT_EQ(rig.Dials(kA), TextList{"111"});
  ASSERT_EQ(rig.Dials(kB), TextList{"222"});
  rig.Report(kB, "BCDH;");
  // A drops before saying anything of its dial: its row goes back, before
  // row 2, and the next free phone dials it (B's call ends first).
  rig.Leave(kA);
  EXPECT_EQ(rig.Cell(0, StatusColumn), "");
  rig.Report(kB, "ZZTH;DHGD;");
  rig.Tick();
  EXPECT_EQ(rig.Dials(kB), (TextList{"222", "111"}));
  EXPECT_EQ(rig.program->Times().Of(0).dials, 2);
  // A resent dial was counted when it first went out.
  EXPECT_EQ(rig.journals.session.phoneCounts.at("10.0.0.2").dials, 1);
  // B drops with the call up: 中断, and nobody dials it again by itself.
  rig.Report(kB, "BCDH;");
  rig.Leave(kB);
  EXPECT_EQ(rig.Cell(0, StatusColumn), texts::kRowInterrupted);
  rig.Enter(kC);
  rig.Tick();
  EXPECT_EQ(rig.Dials(kC), TextList{"333"});
  rig.Report(kC, "BCDH;ZZTH;DHGD;");
  rig.Tick();
  EXPECT_EQ(rig.Dials(kC), TextList{"333"});
  EXPECT_TRUE(rig.journals.session.claims.empty());
}

TEST(TeamProgram, ASilentConnectionIsNoPhoneUntilItReportsAndAReconnectTakesItsPlace) {
  Rig rig;
  rig.Import("111\r\n222\r\n333\r\n");
  rig.Enter(kA);
  rig.Enter(kB);
  rig.program->Handle(events::StartClicked{});
  rig.Tick();
  rig.Report(kB, "BCDH;");
  rig.clock.Advance(DialerProgram::kSilentPhoneMs - 1);
  rig.Tick();
  EXPECT_EQ(rig.Cell(0, PhoneColumn), "10.0.0.1");
  rig.clock.Advance(1);
  rig.Tick();  // A said nothing for 15 s: its row goes back; B is busy
  rig.Report(kB, "ZZTH;DHGD;");
  rig.Tick();
  EXPECT_EQ(rig.Dials(kB), (TextList{"222", "111"}));
  rig.Report(kB, "BCDH;ZZTH;DHGD;");
  rig.Tick();
  EXPECT_EQ(rig.Dials(kB).back(), "333");
  EXPECT_EQ(rig.Dials(kA), TextList{"111"});
  // The same phone from a new port: one phone, on its new connection.
  const std::string again = "10.0.0.1:4999";
  rig.Enter(again);
  EXPECT_EQ(rig.program->Phones().size(), 2u);
  rig.Import("444\r\n");
  rig.Tick();
  EXPECT_TRUE(rig.Dials(again).empty());  // still silent: no dial
  rig.Report(again, "DHGD;");
  rig.Tick();
  EXPECT_EQ(rig.Dials(again), TextList{"444"});
}

TEST(TeamProgram, AStrayConnectionFromAPhonesAddressNeitherEndsNorStealsItsCall) {
  Rig rig;
  rig.Import("111\r\n222\r\n333\r\n");
  rig.Enter(kA);
  rig.program->Handle(events::StartClicked{});
  rig.Tick();
  rig.Report(kA, "BCDH;");
  // A second connection from A's address opens and closes during the call.
  const std::string stray = "10.0.0.1:4777";
  rig.Enter(stray);
  rig.Leave(stray);
  EXPECT_EQ(rig.Cell(0, StatusColumn), "");
  rig.Report(kA, "ZZTH;DHGD;");
  EXPECT_EQ(rig.Cell(0, StatusColumn), texts::kRowDone);
  rig.Tick();
  EXPECT_EQ(rig.Dials(kA), (TextList{"111", "222"}));
  // A dial that went to a stray (the newest connection) which never reads
  // it: what the older connection says is not about it, and the stray's
  // close gives the row back to be sent again.
  rig.Report(kA, "BCDH;ZZTH;DHGD;");
  rig.Enter(stray);
  rig.Tick();
  EXPECT_EQ(rig.Dials(stray), TextList{"333"});
  rig.Report(kA, "BCDH;");
  rig.Leave(stray);
  EXPECT_EQ(rig.Cell(2, StatusColumn), "");
  rig.Report(kA, "ZZTH;DHGD;");
  rig.Tick();
  EXPECT_EQ(rig.Dials(kA), (TextList{"111", "222", "333"}));
  // A's link closes during its call: 中断. Its next dial goes out while the
  // call goes on; the end of that call, on A's new connection, is not the
  // end of the new row's.
  rig.Report(kA, "BCDH;ZZTH;");
  rig.Leave(kA);
  const std::string again = "10.0.0.1:4888";
  rig.Enter(again);
  rig.Import("444\r\n");
  rig.Tick();
  EXPECT_EQ(rig.Dials(again), TextList{"444"});
  rig.Report(again, "DHGD;");
  EXPECT_EQ(rig.Cell(2, StatusColumn), texts::kRowInterrupted);
  EXPECT_EQ(rig.Cell(3, StatusColumn), "");
  rig.Report(again, "BCDH;ZZTH;DHGD;");
  EXPECT_EQ(rig.Cell(3, StatusColumn), texts::kRowDone);
}

TEST(TeamProgram, ARestoreDialsEveryRowClaimedWhenTheProgramEndedFirst) {
  Rig rig;
  rig.Import("111\r\n222\r\n333\r\n444\r\n555\r\n");
  for (const std::string& client : {kA, kB, kC}) rig.Enter(client);
  rig.program->Handle(events::StartClicked{});
  rig.Tick();
  rig.Report(kB, "BCDH;ZZTH;DHGD;");  // row 1 done; rows 0 and 2 held
  // Killed: the journal as it stood becomes the earlier session's.
  rig.journals.earlier = {rig.journals.session};
  rig.journals.session = {};
  rig.front.sentTo.clear();
  rig.front.boxes.clear();
  rig.Boot();
  ASSERT_EQ(rig.front.boxes.size(), 1u);
  rig.Enter(kC);
  rig.Enter(kB);
  rig.Enter(kA);
  rig.program->Handle(events::StartClicked{});
  rig.Tick();
  EXPECT_EQ(rig.Dials(kC), TextList{"111"});
  EXPECT_EQ(rig.Dials(kB), TextList{"333"});
  EXPECT_EQ(rig.Dials(kA), TextList{"444"});
  EXPECT_EQ(rig.Cell(1, StatusColumn), texts::kRowDone);
}

TEST(TeamProgram, EachPhoneHasItsOwnCapAndTheBoxComesWhenAllReachedIt) {
  Rig rig("每天最多拨打=1\r\n");
  rig.Import("111\r\n222\r\n333\r\n");
  rig.Enter(kA);
  rig.Enter(kB);
  rig.front.boxes.clear();
  rig.program->Handle(events::StartClicked{});
  rig.Tick();
  rig.Report(kA, "BCDH;ZZTH;DHGD;");
  rig.Tick();
  EXPECT_TRUE(rig.front.boxes.empty());
  rig.Report(kB, "BCDH;ZZTH;DHGD;");
  rig.Tick();
  ASSERT_EQ(rig.front.boxes.size(), 1u);
  EXPECT_EQ(rig.front.boxes[0].text.rfind(texts::kDialledTodayHead, 0), 0u);
  EXPECT_EQ(rig.front.timerPeriod, 0);
  EXPECT_EQ(rig.Dials(kA).size() + rig.Dials(kB).size(), 2u);
  // A third phone has its own count: 开始 goes on with it.
  rig.Enter(kC);
  rig.program->Handle(events::StartClicked{});
  rig.Tick();
  EXPECT_EQ(rig.Dials(kC), TextList{"333"});
}

TEST(TeamProgram, TheSettingTakesEffectAtTheNextStartWithNoCallUp) {
  Rig rig;
  rig.Import("111\r\n222\r\n333\r\n");
  rig.Enter(kA);
  rig.Enter(kB);
  rig.front.pacingAnswers.push_back(std::vector<FieldText>{{SettingField::SeveralPhones, "0"}});
  rig.program->Handle(events::MenuChosen{MenuCommand::PacingSettings, -1});
  EXPECT_FALSE(rig.program->TeamMode());  // stopped: at once
  rig.program->Handle(events::StartClicked{});
  rig.Tick();
  EXPECT_TRUE(rig.Dials(kA).empty());
  EXPECT_EQ(rig.Dials(kB), TextList{"111"});  // the newest connection
  rig.front.pacingAnswers.push_back(std::vector<FieldText>{{SettingField::SeveralPhones, "1"}});
  rig.program->Handle(events::MenuChosen{MenuCommand::PacingSettings, -1});
  rig.program->Handle(events::StopClicked{});
  rig.program->Handle(events::StartClicked{});
  EXPECT_FALSE(rig.program->TeamMode());  // B's call is up
  rig.Report(kB, "BCDH;ZZTH;DHGD;");
  rig.program->Handle(events::StopClicked{});
  rig.program->Handle(events::StartClicked{});
  EXPECT_TRUE(rig.program->TeamMode());
  rig.Tick();
  EXPECT_EQ(rig.Dials(kA), TextList{"222"});
  EXPECT_EQ(rig.Dials(kB), (TextList{"111", "333"}));
}

TEST(TeamProgram, ThePhoneListShowsEachPhoneLiveOnceOpened) {
  Rig rig("最短等待秒数=5\r\n最长等待秒数=5\r\n");
  rig.program->Handle(
      events::FilesDropped{{rig.dir.Write("list.csv", "name,phone\r\nLi,111\r\n,222\r\n")}});
  rig.Enter(kA);
  rig.Enter(kB);
  rig.program->Handle(events::MenuChosen{MenuCommand::PhoneList, -1});
  EXPECT_EQ(rig.front.phoneListOpens, 1);
  rig.program->Handle(events::StartClicked{});
  rig.Tick();
  rig.Report(kA, "BCDH;ZZTH;");
  const Text dials1 = "1";
  ASSERT_EQ(rig.front.phoneList.size(), 2u);
  EXPECT_EQ(
      rig.front.phoneList[0],
      (TextList{"10.0.0.1", Text(StatusText(StatusCode::InCall).substr(texts::kStatusHead.size())),
                "Li 111", dials1, ""}));
  EXPECT_EQ(rig.front.phoneList[1],
            (TextList{"10.0.0.2", Text(texts::kStatusUnknown.substr(texts::kStatusHead.size())),
                      "222", dials1, ""}));
  rig.Report(kA, "DHGD;");
  rig.Leave(kB);
  EXPECT_EQ(rig.front.phoneList[0][2], "");
  EXPECT_EQ(rig.front.phoneList[0][4], ConcatText({texts::kWaitHead, "5", texts::kWaitTail}));
  EXPECT_EQ(rig.front.phoneList[1][1], texts::kPhoneNotConnected);
}

}  // namespace team_program_test
}  // namespace dialer

namespace dialer {
namespace team_program_test {

// The user's choices and the phones' comings and goings, a script each, on
// three phones and a list of six.
struct ChoiceCase {
  const char* name;
  std::string ini;
  std::function<void(Rig&)> run;
  TextList a, b;  // the numbers each phone was told to dial
};

class TeamChoices : public testing::TestWithParam<ChoiceCase> {};

TEST_P(TeamChoices, EachRowGoesToOnePhone) {
  const ChoiceCase& c = GetParam();
  Rig rig(c.ini);
  rig.Import("111\r\n222\r\n333\r\n444\r\n555\r\n666\r\n");
  rig.Enter(kA);
  rig.Enter(kB);
  rig.program->Handle(events::StartClicked{});
  rig.Tick();
  c.run(rig);
  EXPECT_EQ(rig.Dials(kA), c.a);
  EXPECT_EQ(rig.Dials(kB), c.b);
}

void End(Rig& rig, const std::string& client) { rig.Report(client, "BCDH;ZZTH;DHGD;"); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TeamChoices,
    testing::Values(
        // 从此号码开始拨号 on row 4 while both call: their calls finish their
        // rows, then the phones go on from row 4.
        ChoiceCase{"StartHere",
                   "",
                   [](Rig& rig) {
                     rig.program->Handle(events::MenuChosen{MenuCommand::StartHere, 4});
                     End(rig, kA);
                     End(rig, kB);
                     rig.Tick();
                     EXPECT_EQ(rig.Cell(0, StatusColumn), texts::kRowDone);
                     EXPECT_EQ(rig.Cell(2, StatusColumn), "");
                   },
                   {"111", "555"},
                   {"222", "666"}},
        // 重拨 of the rows labelled 3: shared, each once.
        ChoiceCase{"Redial",
                   "",
                   [](Rig& rig) {
                     for (int row : {1, 3, 5}) rig.program->Handle(events::ListKey{'3', row});
                     End(rig, kA);
                     End(rig, kB);
                     rig.program->Handle(events::MenuChosen{MenuCommand::RedialLabel, 3});
                     rig.Tick();
                     End(rig, kA);
                     End(rig, kB);
                     rig.Tick();
                   },
                   {"111", "222", "666"},
                   {"222", "444"}},
        // A phone that drops in its pause loses nothing; the last phone that
        // drops before its call was seen up leaves its row to the next
        // phone that connects.
        ChoiceCase{"DropsInAPauseAndTheLastPhone",
                   "最短等待秒数=5\r\n最长等待秒数=5\r\n",
                   [](Rig& rig) {
                     End(rig, kA);
                     rig.Leave(kA);  // in its pause
                     rig.Leave(kB);  // its call never seen up
                     rig.Tick();
                     EXPECT_EQ(rig.Cell(0, StatusColumn), texts::kRowDone);
                     EXPECT_EQ(rig.Cell(1, StatusColumn), "");
                     rig.Enter(kB);
                     rig.Tick();
                   },
                   {"111"},
                   {"222", "222"}}),
    [](const testing::TestParamInfo<ChoiceCase>& p) { return std::string(p.param.name); });

}  // namespace team_program_test
}  // namespace dialer
