// The Windows front end's services on a real window under the session's
// display: showing a row, the keys of the outcome labels, the save dialog's
// seam, the data folder, files and local time.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "common/temp_dir.h"
#include "contract/file_and_time_contract.h"
#include "start/win32/win32_program.h"

namespace dialer::win32 {
namespace {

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
  f.program.Core().OnNumberFileChosen(dir.Write("many.txt", many));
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
  f.program.Core().OnNumberFileChosen(dir.Write("three.txt", "111\r\n222\r\n333"));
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

TEST(Win32FrontEndTest, FilesOpenByAnyNameAndLocalTimeIsThePcs) {
  ProgramFixture f;
  contract::ExpectFilesOpenByAnyNameAndLocalTime(f.Front());
}

}  // namespace
}  // namespace dialer::win32
