// The Windows front end's services on a real window under the session's
// display: showing a row, the keys of the outcome labels, the save dialog's
// seam, the data folder, files and local time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
// Before windows.h, which it includes.
#include <winsock2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "common/temp_dir.h"
#include "contract/file_and_time_contract.h"
#include "start/win32/win32_program.h"

namespace dialer::win32 {
namespace front_end_test {

// The program as it starts, on a free port, its window left hidden.
struct ProgramFixture {
  explicit ProgramFixture(Win32ProgramOptions options = {})
      : program(GetModuleHandleW(nullptr), diagnostics, failed, OnFreePort(std::move(options))) {}

  static Win32ProgramOptions OnFreePort(Win32ProgramOptions options) {
    if (options.port == kLinkPolicy.port) options.port = 0;
    return options;
  }

  FrontEnd& Front() { return program.FrontEndForTests(); }

  Diagnostics diagnostics;
  bool failed = false;
  Win32Program program;
};

TEST(Win32FrontEndTest, SelectRowScrollsToTheRowAndSelectsIt) {
  test::TempDir dir;
  std::string many;
  for (int i = 0; i < 200; ++i) many += std::to_string(1000 + i) + "\r\n";
  ProgramFixture f;
  f.program.Core().Handle(events::NumberFileChosen{dir.Write("many.txt", many)});
  FrontEnd& front = f.Front();
  EXPECT_TRUE(front.IsRowVisible(0));
  EXPECT_FALSE(front.IsRowVisible(150));
  EXPECT_FALSE(front.IsRowVisible(-1));
  EXPECT_FALSE(front.IsRowVisible(200));

  front.SelectRow(150);
  EXPECT_TRUE(front.IsRowVisible(150));
  EXPECT_FALSE(front.IsRowVisible(0));
  EXPECT_EQ(f.program.Window().List()->SelectedRow(), 150);
  front.SelectRow(200);  // no such row: nothing moves
  EXPECT_EQ(f.program.Window().List()->SelectedRow(), 150);
}

// The digits typed on the list write the selected row's outcome label (0
// clears it); the list's own search by typing never sees them.
TEST(Win32FrontEndTest, DigitsTypedOnTheListLabelTheSelectedRow) {
  test::TempDir dir;
  ProgramFixture f;
  f.program.Core().Handle(events::NumberFileChosen{dir.Write("three.txt", "111\r\n222\r\n333")});
  HWND list = f.program.Window().List()->Handle();
  const RowStore& rows = f.program.Core().Rows();
  f.Front().SelectRow(1);
  SendMessageW(list, WM_CHAR, L'3', 0);
  EXPECT_EQ(rows.CellText(1, MarkColumn), f.program.Core().Labels().Of(3));
  EXPECT_EQ(f.program.Window().List()->SelectedRow(), 1);
  f.Front().SelectRow(2);
  SendMessageW(list, WM_CHAR, L'9', 0);
  SendMessageW(list, WM_CHAR, L'x', 0);
  EXPECT_EQ(rows.CellText(2, MarkColumn), f.program.Core().Labels().Of(9));
  f.Front().SelectRow(1);
  SendMessageW(list, WM_CHAR, L'0', 0);
  EXPECT_EQ(rows.CellText(1, MarkColumn), "");
  EXPECT_EQ(rows.CellText(0, MarkColumn), "");
}

TEST(Win32FrontEndTest, TheSaveDialogSeamGetsTheRequest) {
  SaveFileRequest seen;
  Win32ProgramOptions options;
  options.frontEnd.saveFileDialog = [&seen](const SaveFileRequest& request) {
    seen = request;
    return std::filesystem::path(L"C:\\out.xlsx");
  };
  ProgramFixture f(std::move(options));
  const SaveFileRequest request{L"C:\\", L"out.xlsx", {{"Excel", "*.xlsx"}, {"CSV", "*.csv"}}};
  EXPECT_EQ(f.Front().ChooseSaveFile(request), std::filesystem::path(L"C:\\out.xlsx"));
  EXPECT_EQ(seen.suggestedName, std::filesystem::path(L"out.xlsx"));
  ASSERT_EQ(seen.filters.size(), 2u);
  EXPECT_EQ(seen.filters[1].pattern, "*.csv");
}

TEST(Win32FrontEndTest, TheDataFolderIsMadeWhenMissingAndEmptyWhenItCannotBe) {
  test::TempDir dir;
  {
    Win32ProgramOptions options;
    options.frontEnd.dataFolder = dir.Path() / "a" / "batch-dialer";
    ProgramFixture f(std::move(options));
    EXPECT_EQ(f.Front().DataFolder(), dir.Path() / "a" / "batch-dialer");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "a" / "batch-dialer"));
  }
  {
    Win32ProgramOptions options;
    options.frontEnd.dataFolder = dir.Write("file", "x") / "batch-dialer";
    ProgramFixture f(std::move(options));
    EXPECT_EQ(f.Front().DataFolder(), std::filesystem::path());
  }
}

// The support log (stderr, in UTF-8) names a file in a folder with a Chinese
// name as it is named, whoever writes the line: the program (a file it found
// nothing in) or the journal (an earlier one it set aside).
TEST(Win32FrontEndTest, TheSupportLogNamesPathsInAChineseFolderRight) {
  test::TempDir dir;
  const std::filesystem::path folder = dir.Path() / L"客户名单";
  std::filesystem::create_directories(folder);
  const std::filesystem::path journal = folder / "journal-20250101-000000-00000000.db";
  std::ofstream(journal) << "13800000000\n";
  const std::filesystem::path logFile = dir.Path() / "log.txt";

  // The journal is kept only by a copy that listens.
  WSADATA winsock{};
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &winsock), 0);
  SetEnvironmentVariableW(L"BATCH_DIALER_DEBUG", L"1");
  std::fflush(stderr);
  const int savedStderr = _dup(2);
  std::FILE* log = _wfopen(logFile.c_str(), L"wb");
  ASSERT_NE(log, nullptr);
  _dup2(_fileno(log), 2);
  {
    Win32ProgramOptions options;
    options.frontEnd.dataFolder = folder;
    ProgramFixture f(std::move(options));
    f.program.KeepJournal();
    f.program.Core().Handle(events::NumberFileChosen{folder / "missing.txt"});
  }
  std::fflush(stderr);
  _dup2(savedStderr, 2);
  _close(savedStderr);
  std::fclose(log);
  SetEnvironmentVariableW(L"BATCH_DIALER_DEBUG", nullptr);
  WSACleanup();

  std::ostringstream read;
  read << std::ifstream(logFile, std::ios::binary).rdbuf();
  const std::string text = read.str();
  const auto utf8 = [](const std::filesystem::path& path) {
    const std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_NE(text.find("no rows from " + utf8(folder / "missing.txt")), std::string::npos) << text;
  EXPECT_NE(text.find("journal " + utf8(journal) + " set aside"), std::string::npos) << text;
}

TEST(Win32FrontEndTest, FilesOpenByAnyNameAndLocalTimeIsThePcs) {
  ProgramFixture f;
  contract::ExpectFilesOpenByAnyNameAndLocalTime(f.Front());
}

}  // namespace front_end_test
}  // namespace dialer::win32
