// The Linux program dialling one list with three phones at once: two TCP
// phones of one phone-sim (127.0.0.2 leaves before its first report, 127.0.0.3
// after BCDH) and adb-sim through the real adb server, all set up by
// team_walk_test.sh. The walk says in TEAM_WALK_DIR when it listens, reads the
// phones' logs there, and leaves the export and what it must read for the
// script's check_export.py. Boxes are recorded instead of shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "common/team_walk_checks.h"
#include "core/text/fixed_texts.h"
#include "start/qt/qt_program.h"

namespace dialer {
namespace {

class Boxes : public MessageBoxes {
 public:
  MessageResult Show(std::string_view text, MessageButtons, std::string_view) override {
    shown.emplace_back(text);
    return MessageResult::Ok;
  }
  bool ChangeInnermost(std::string_view) override { return false; }
  std::vector<Text> shown;
};

bool WaitFor(const std::function<bool()>& condition, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

TEST(TeamProgramWalk, ThreePhonesOneListTwoDrops) {
  const std::filesystem::path dir = Env("TEAM_WALK_DIR");
  const std::string serial = Env("ADB_WALK_SERIAL");
  if (dir.empty()) GTEST_SKIP() << "run by team_walk_test.sh, which sets up the phones";

  QTemporaryDir data;
  const std::filesystem::path folder = data.path().toStdString();
  std::ofstream(folder / std::filesystem::path(u8"设置.ini"), std::ios::binary)
      << "[拨号]\r\n无人接听挂断秒数=3\r\n多部手机同时拨号=是\r\n";
  Boxes boxes;
  QtProgramOptions options;
  options.port = static_cast<std::uint16_t>(std::stoi(Env("TEAM_WALK_TCP_PORT")));
  options.boxes = &boxes;
  options.dataFolder = folder.string();
  options.tickPeriodMs = 200;
  options.localAddresses = [] { return TextList{"127.0.0.1"}; };
  options.saveFileDialog = [&](QWidget*, const SaveFileRequest&) { return dir / "results.csv"; };
  options.adb =
      adb::AdbServerSetup{static_cast<std::uint16_t>(std::stoi(Env("ADB_WALK_PORT"))), {}};
  QtProgram program(std::move(options));
  program.RunCreatedHandler();
  program.Window().show();
  DialerProgram& core = program.Core();
  ASSERT_TRUE(core.TeamMode());
  std::ofstream(dir / "listening") << "yes\n";

  ASSERT_TRUE(WaitFor([&] { return test::ConnectedPhones(core) == 3; }, 20000))
      << test::ConnectedPhones(core);
  core.Handle(events::MenuChosen{MenuCommand::PhoneList, -1});

  const std::string file = test::TeamWalkFile();
  std::ofstream(folder / "numbers.txt", std::ios::binary) << file;
  core.Handle(events::NumberFileChosen{folder / "numbers.txt"});
  program.Window().startButton->click();

  // The phones' view with every phone on a row of its own, for the README.
  if (!Env("TEAM_WALK_SHOT").empty()) {
    const bool allDialling = WaitFor([&] { return test::DiallingPhones(core) == 3; }, 5000);
    if (allDialling) WaitFor([] { return false; }, 300);  // painted
    std::ofstream(dir / "shot-ready") << "yes\n";
    WaitFor([&] { return std::filesystem::exists(dir / "shot-done"); }, 15000);
  }

  ASSERT_TRUE(WaitFor([&] { return test::TeamWalkSettled(core); }, 80000));

  ASSERT_TRUE(
      WaitFor([&] { return !test::DialsInLog(dir / "phones.log", "127.0.0.3").empty(); }, 5000));
  test::CheckTeamWalkRows(core, dir, serial);

  core.Handle(events::MenuChosen{MenuCommand::Export, -1});
  ASSERT_TRUE(WaitFor([&] { return !core.Exporting(); }, 20000));
  EXPECT_TRUE(std::filesystem::exists(dir / "results.csv"));
}

}  // namespace
}  // namespace dialer

int main(int argc, char** argv) {
  // A screenshot wants the real display; the walk itself needs none.
  if (qEnvironmentVariableIsEmpty("TEAM_WALK_SHOT") || qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
