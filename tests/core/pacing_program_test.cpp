// The pacing of the batch as the program applies it, driven event by event
// through the door with a fake wall clock and a scripted draw: the pause
// between calls, the working hours, the daily cap and its journal, 设置.ini
// and its dialog, and the label below the list.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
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
namespace pacing_program_test {

// Writes straight to the file; counts the writes, or fails them.
class PlainWriter final : public WholeFileWriter {
 public:
  int writes = 0;
  bool fail = false;
  bool Replace(const std::filesystem::path& path, std::string_view bytes,
               std::string& why) override {
    if (fail) {
      why = "refused by the test";
      return false;
    }
    ++writes;
    std::ofstream(path, std::ios::binary) << bytes;
    return true;
  }
};

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

Text Waiting(int seconds) {
  return ConcatText({texts::kWaitHead, std::to_string(seconds), texts::kWaitTail});
}
Text Dialing(std::string_view number) { return ConcatText({texts::kDialingNow, number}); }

struct Rig {
  test::TempDir dir;
  test::FakeFrontEnd front;
  test::FakeWallClock clock;
  test::FakeRandomSource random;
  PlainWriter writer;
  test::FakeJournalStore journals;
  std::unique_ptr<DialerProgram> program;

  // `ini`: 设置.ini as the program finds it at start; none when empty.
  explicit Rig(const std::string& ini = {}, int hour = 10) {
    front.dataFolder = dir.Path();
    if (!ini.empty()) std::ofstream(IniPath(), std::ios::binary) << ini;
    clock.Set(2025, 3, 14, hour, 0);
    Boot();
  }
  std::filesystem::path IniPath() const { return dir.Path() / std::filesystem::path(u8"设置.ini"); }
  // A program started afresh on the same data folder, clock and journals.
  void Boot() {
    program = std::make_unique<DialerProgram>(front);
    program->UsePacingSeams(clock, random);
    program->UseFileWriter(writer);
    program->Handle(events::WindowCreated{});
    program->Handle(events::ListenSucceeded{journals});
    front.Accept("A");
    program->Handle(events::ClientEntered{"A"});
    front.boxes.clear();
  }
  void Import(const std::string& bytes) {
    program->Handle(events::NumberFileChosen{dir.Write("list.txt", bytes)});
  }
  void Tick() {
    if (front.timerPeriod > 0) program->Handle(events::Tick{});
  }
  void Call() { program->Handle(events::DataArrived{"A", "BCDH;ZZTH;DHGD;"}); }
  void Start() { program->Handle(events::StartClicked{}); }
  void Set(std::string shortest, std::string longest, std::string hours, std::string cap) {
    front.pacingAnswers.push_back(std::vector<FieldText>{{SettingField::ShortestPause, shortest},
                                                         {SettingField::LongestPause, longest},
                                                         {SettingField::WorkingHours, hours},
                                                         {SettingField::DailyCap, cap}});
    program->Handle(events::MenuChosen{MenuCommand::PacingSettings, -1});
  }
  std::size_t Dials() const { return front.sent.size(); }
};

TEST(PacingProgram, PausesADrawnWholeNumberOfSecondsAfterEachRowAndNeverBeforeAFirstDial) {
  Rig rig;
  rig.Set("2", "5", "", "0");
  rig.Import("111\r\n222\r\n333\r\n444\r\n");
  rig.random.script = {2, 4};
  rig.Start();
  rig.Tick();  // the first dial after 开始: no pause
  ASSERT_EQ(rig.Dials(), 1u);
  EXPECT_EQ(rig.front.dialingText, Dialing("111"));

  rig.Call();
  rig.Tick();  // row 0 done; 2 s drawn
  EXPECT_EQ(rig.Dials(), 1u);
  EXPECT_EQ(rig.front.dialingText, Waiting(2));
  EXPECT_EQ(rig.program->Rows().CellText(0, StatusColumn), texts::kRowDone);
  rig.clock.Advance(1000);
  rig.Tick();
  EXPECT_EQ(rig.Dials(), 1u);
  EXPECT_EQ(rig.front.dialingText, Waiting(1));
  rig.clock.Advance(1000);
  rig.Tick();
  EXPECT_EQ(rig.Dials(), 2u);

  rig.Call();
  rig.Tick();  // a new draw: 4 s
  EXPECT_EQ(rig.front.dialingText, Waiting(4));
  rig.clock.Advance(3999);
  rig.Tick();
  EXPECT_EQ(rig.Dials(), 2u);
  EXPECT_EQ(rig.front.dialingText, Waiting(1));
  // 从此号码开始拨号 cuts the pause short, as 开始 does.
  rig.program->Handle(events::MenuChosen{MenuCommand::StartHere, 3});
  rig.Tick();
  EXPECT_EQ(rig.Dials(), 3u);
  EXPECT_EQ(rig.front.sent.back(), DialCommand("444"));
  // Every pause was drawn between the shortest and the longest.
  EXPECT_EQ(rig.random.asked, (std::vector<std::pair<int, int>>{{2, 5}, {2, 5}}));

  // Stopped in a pause, 开始 dials at once.
  rig.Call();
  rig.Tick();
  rig.program->Handle(events::StopClicked{});
  rig.Import("555\r\n");
  rig.Start();
  rig.Tick();
  EXPECT_EQ(rig.Dials(), 4u);
}

TEST(PacingProgram, OutsideWorkingHoursTheBatchWaitsForTheNextPeriodAndTheTestDialStillGoes) {
  Rig rig("", 8);
  rig.Set("0", "0", "09:00-12:00,13:30-18:00", "0");
  rig.Import("111\r\n222\r\n");
  rig.Start();
  rig.Tick();
  EXPECT_EQ(rig.Dials(), 0u);
  EXPECT_EQ(rig.front.dialingText,
            ConcatText({texts::kOutsideHoursHead, "09:00", texts::kOutsideHoursTail}));
  rig.program->Handle(events::TestDialClicked{"10086"});
  EXPECT_EQ(rig.Dials(), 1u);

  rig.clock.Set(2025, 3, 14, 9, 0);
  rig.Tick();  // the period starts: the batch, still started, dials by itself
  EXPECT_EQ(rig.Dials(), 2u);
  // A call up when the period ends goes on to its end; the next dial waits.
  rig.clock.Set(2025, 3, 14, 12, 0);
  rig.Call();
  rig.Tick();
  EXPECT_EQ(rig.program->Rows().CellText(0, StatusColumn), texts::kRowDone);
  EXPECT_EQ(rig.Dials(), 2u);
  EXPECT_EQ(rig.front.dialingText,
            ConcatText({texts::kOutsideHoursHead, "13:30", texts::kOutsideHoursTail}));
}

TEST(PacingProgram, TheDailyCapStopsTheBatchWithABoxAndHoldsAcrossARestartUntilMidnight) {
  for (const MessageResult offer : {MessageResult::Ok, MessageResult::Cancel}) {
    SCOPED_TRACE(offer == MessageResult::Ok ? "list taken up again" : "list declined");
    Rig rig;
    rig.Set("0", "0", "", "2");
    rig.Import("111\r\n222\r\n333\r\n444\r\n");
    rig.Start();
    rig.Tick();
    rig.Call();
    rig.Tick();
    ASSERT_EQ(rig.Dials(), 2u);
    EXPECT_TRUE(rig.front.boxes.empty());  // the cap's last dial is still up
    rig.Call();
    rig.Tick();
    EXPECT_EQ(rig.Dials(), 2u);
    EXPECT_EQ(rig.front.timerPeriod, 0);
    ASSERT_EQ(rig.front.boxes.size(), 1u);
    EXPECT_EQ(rig.front.boxes[0].text, Pacer::CapReachedMessage(2));
    EXPECT_EQ(rig.front.boxes[0].title, texts::kDefaultMessageTitle);
    EXPECT_EQ(rig.front.dialingText,
              ConcatText({texts::kDialledTodayHead, "2", texts::kCapReachedTail}));
    EXPECT_EQ(rig.journals.session.dailyCount, (DailyCount{20250314, 2}));

    rig.Start();  // the same day: the box again, nothing dialled
    EXPECT_EQ(rig.front.boxes.size(), 2u);
    EXPECT_EQ(rig.front.timerPeriod, 0);

    // The program ends and starts again on the same day.
    rig.program.reset();
    test::FakeJournalStore earlier;
    earlier.earlier.push_back(rig.journals.session);
    rig.journals = std::move(earlier);
    rig.front.answer = offer;
    rig.front.dialingText.clear();
    rig.Boot();
    rig.front.answer = MessageResult::Ok;
    EXPECT_EQ(rig.program->DialsToday(), (DailyCount{20250314, 2}));
    // The label tells of the cap from the start, before 开始 is pressed.
    EXPECT_EQ(rig.front.dialingText,
              ConcatText({texts::kDialledTodayHead, "2", texts::kCapReachedTail}));
    EXPECT_EQ(rig.journals.session.dailyCount, (DailyCount{20250314, 2}));
    if (offer == MessageResult::Cancel) rig.Import("555\r\n");
    rig.Start();
    rig.Tick();
    EXPECT_EQ(rig.Dials(), 2u);
    ASSERT_EQ(rig.front.boxes.size(), 1u);
    EXPECT_EQ(rig.front.boxes.back().text, Pacer::CapReachedMessage(2));

    // After local midnight 开始 goes on.
    rig.clock.Set(2025, 3, 15, 0, 0, 1);
    rig.Start();
    rig.Tick();
    EXPECT_EQ(rig.Dials(), 3u);
    EXPECT_EQ(rig.journals.session.dailyCount, (DailyCount{20250315, 1}));
  }
}

TEST(PacingProgram, ADialResentAfterALostConnectionIsNeitherPausedNorCountedAgain) {
  Rig rig;
  rig.Set("3", "3", "", "0");
  rig.Import("111\r\n222\r\n");
  rig.Start();
  rig.Tick();
  rig.Call();
  rig.Tick();
  rig.clock.AdvanceSeconds(3);
  rig.Tick();
  ASSERT_EQ(rig.Dials(), 2u);
  // The phone drops before reporting on the dial and comes back.
  rig.front.Refuse("A");
  rig.program->Handle(events::ClientLeft{"A"});
  rig.front.Accept("B");
  rig.program->Handle(events::ClientEntered{"B"});
  rig.Tick();
  EXPECT_EQ(rig.Dials(), 3u);
  EXPECT_EQ(rig.front.sent.back(), DialCommand("222"));
  EXPECT_EQ(rig.program->DialsToday().dials, 2);
}

TEST(PacingProgram, TheSettingsFileIsMadeReadAndWrittenBackByTheDialogKeepingWhatItDoesNotKnow) {
  {
    Rig rig;
    const std::string made = ReadAll(rig.IniPath());
    EXPECT_EQ(made, SettingsFile().Serialise());
    EXPECT_EQ(rig.program->Pacing(), PacingSettings{});
  }
  const std::string ini =
      "\xEF\xBB\xBF[拨号]\n最短等待秒数=7\n最长等待秒数=9\n工作时段=\n每天最多拨打=abc\n自己的键="
      "留着\n";
  Rig rig(ini);
  EXPECT_EQ(rig.writer.writes, 0);  // a file that exists is read, not rewritten
  EXPECT_EQ(rig.program->Pacing().shortestPauseSeconds, 7);
  EXPECT_EQ(rig.program->Pacing().longestPauseSeconds, 9);
  EXPECT_EQ(rig.program->Pacing().dailyCap, 0);
  EXPECT_FALSE(rig.front.diagnostics.empty());  // the bad cap is told

  // A bad field is named in a box and the dialog stays open; the mended
  // fields are taken.
  rig.front.pacingAnswers.push_back(std::vector<FieldText>{{SettingField::ShortestPause, "x"}});
  rig.Set("1", "4", "09:00-18:00", "300");
  ASSERT_EQ(rig.front.pacingDialogs.size(), 1u);
  const std::vector<FieldText> opened = FieldTexts(PacingSettings{7, 9, {}, 0});
  ASSERT_EQ(rig.front.pacingDialogs[0].size(), opened.size());
  for (std::size_t i = 0; i < opened.size(); ++i) {
    EXPECT_EQ(rig.front.pacingDialogs[0][i].field, opened[i].field);
    EXPECT_EQ(rig.front.pacingDialogs[0][i].text, opened[i].text);
  }
  ASSERT_EQ(rig.front.boxes.size(), 1u);
  EXPECT_EQ(rig.front.boxes[0].text, BadFieldMessage(SettingField::ShortestPause));
  EXPECT_EQ(rig.program->Pacing().dailyCap, 300);
  const std::string written = ReadAll(rig.IniPath());
  EXPECT_NE(written.find("每天最多拨打=300"), std::string::npos);
  EXPECT_NE(written.find("工作时段=09:00-18:00"), std::string::npos);
  EXPECT_NE(written.find("自己的键=留着"), std::string::npos);

  // 取消 changes nothing.
  rig.front.pacingAnswers.push_back(std::nullopt);
  rig.program->Handle(events::MenuChosen{MenuCommand::PacingSettings, -1});
  EXPECT_EQ(rig.writer.writes, 1);
  EXPECT_EQ(rig.program->Pacing().dailyCap, 300);
}

TEST(PacingProgram, AFileTooLargeOrAFailedWriteLeavesTheDefaultsAndATellingLine) {
  Rig big(std::string(64 * 1024 + 1, ';'));
  EXPECT_EQ(big.program->Pacing(), PacingSettings{});
  EXPECT_EQ(big.writer.writes, 0);
  EXPECT_EQ(ReadAll(big.IniPath()).size(), 64u * 1024 + 1);

  Rig failing;
  failing.writer.fail = true;
  failing.Set("1", "2", "", "0");
  EXPECT_EQ(failing.program->Pacing().longestPauseSeconds, 2);  // applies all the same
  bool told = false;
  for (const std::string& line : failing.front.diagnostics)
    told = told || line.find("refused by the test") != std::string::npos;
  EXPECT_TRUE(told);
}

}  // namespace pacing_program_test
}  // namespace dialer
