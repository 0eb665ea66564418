// The Windows front end's services on a real window under the session's
// display: showing a row, the save dialog's seam, the data folder, files and
// local time.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "common/temp_dir.h"
#include "start/win32/win32_program.h"

namespace dialer::win32 {
namespace {

// The program as it starts, on a free port, its window left hidden.
struct ProgramFixture {
  explicit ProgramFixture(Win32ProgramOptions options = {})
      : program(GetModuleHandleW(nullptr), diagnostics, failed, std::move(options)) {}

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
  test::TempDir dir;
  // A name the narrow code page cannot hold: GBK has no Hangul.
  const std::filesystem::path named =
      dir.Path() / std::filesystem::path(u8"\u53F7\u7801 \uD55C.txt");
  std::ofstream(named, std::ios::binary) << "13800138000";
  ProgramFixture f;
  FrontEnd& front = f.Front();
  const FileHandle file = front.OpenForReading(named);
  ASSERT_TRUE(file);
  char bytes[16] = {};
  EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file.get()), 11u);
  EXPECT_EQ(std::string(bytes), "13800138000");
  EXPECT_FALSE(front.OpenForReading(dir.Path() / "missing.txt"));

  constexpr std::int64_t kMoment = 1700000000;
  std::optional<std::tm> local = front.LocalTime(kMoment);
  ASSERT_TRUE(local);
  EXPECT_EQ(std::mktime(&*local), kMoment);
}

}  // namespace
}  // namespace dialer::win32
