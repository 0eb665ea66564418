// The Windows program under wine dialling one list with three phones at
// once, as tests/adb/team_program_walk.cpp walks the Linux one: two TCP
// phones of one phone-sim (127.0.0.2 leaves before its first report,
// 127.0.0.3 after BCDH) and adb-sim through the Linux host's real adb server,
// set up by tests/adb/team_walk_test.sh, which also reads the export back.
// Boxes are recorded instead of shown; the buttons are clicked by their
// messages.
#include <gtest/gtest.h>
// Before windows.h, which it includes.
#include <winsock2.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/team_walk_checks.h"
#include "common/temp_dir.h"
#include "core/text/fixed_texts.h"
#include "start/win32/win32_program.h"

namespace dialer::win32 {
namespace team_program_walk {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The program's events run while the walk waits.
bool WaitFor(const std::function<bool()>& condition, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (!condition()) {
    if (GetTickCount64() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

TEST(TeamProgramWalkUnderWine, ThreePhonesOneListTwoDrops) {
  if (Env("TEAM_WALK_DIR").empty())
    GTEST_SKIP() << "run by team_walk_test.sh, which sets up the phones";
  // The script's folder, through wine's drive for the Linux root.
  const std::filesystem::path dir = "Z:" + Env("TEAM_WALK_DIR");
  const std::string serial = Env("ADB_WALK_SERIAL");

  test::TempDir data;
  const std::filesystem::path folder = data.Path();
  std::ofstream(folder / std::filesystem::path(u8"设置.ini"), std::ios::binary)
      << "[拨号]\r\n无人接听挂断秒数=3\r\n多部手机同时拨号=是\r\n";
  std::vector<Text> boxes;
  Diagnostics diagnostics;
  bool failed = false;
  Win32ProgramOptions options;
  options.port = static_cast<unsigned short>(std::stoi(Env("TEAM_WALK_TCP_PORT")));
  options.tickPeriodMs = 200;
  options.frontEnd.dataFolder = folder;
  options.frontEnd.saveFileDialog = [&](const SaveFileRequest&) { return dir / "results.csv"; };
  options.frontEnd.messageBox = [&](std::string_view text, MessageButtons, std::string_view) {
    boxes.emplace_back(text);
    return MessageResult::Ok;
  };
  options.adb =
      adb::AdbServerSetup{static_cast<std::uint16_t>(std::stoi(Env("ADB_WALK_PORT"))), {}};
  Win32Program program(GetModuleHandleW(nullptr), diagnostics, failed, std::move(options));
  program.Window().Show();
  DialerProgram& core = program.Core();
  ASSERT_TRUE(core.TeamMode());
  std::ofstream(dir / "listening") << "yes\n";

  ASSERT_TRUE(WaitFor([&] { return test::ConnectedPhones(core) == 3; }, 20000))
      << test::ConnectedPhones(core);
  core.Handle(events::MenuChosen{MenuCommand::PhoneList, -1});

  const std::string file = test::TeamWalkFile();
  core.Handle(events::NumberFileChosen{data.Write("numbers.txt", file)});
  SendMessageW(program.Window().Control(ControlRole::StartButton), BM_CLICK, 0, 0);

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

}  // namespace team_program_walk
}  // namespace dialer::win32

int main(int argc, char** argv) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
