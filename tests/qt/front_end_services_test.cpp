// What the front end does for the program beyond the window's fixed parts:
// showing a row, the save dialog, the data folder, files and local time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <string>

#include "common/recording_journal.h"
#include "common/temp_dir.h"
#include "contract/file_and_time_contract.h"
#include "number_list_test_support.h"
#include "qt/save_file_dialog.h"
#include "qt_test_support.h"

namespace dialer {
namespace front_end_services_test {

using test::NumberFiles;
using test::ProgramFixture;

TEST(QtFrontEndTest, SelectRowScrollsToTheRowAndSelectsIt) {
  ProgramFixture f;
  f.Window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Window()));
  NumberFiles files;
  std::string many;
  for (int i = 0; i < 200; ++i) many += std::to_string(1000 + i) + "\r\n";
  f.Import(files.Write("many.txt", many));
  QCoreApplication::processEvents();
  FrontEnd& front = f.program->FrontEndForTests();
  EXPECT_TRUE(front.IsRowVisible(0));
  EXPECT_FALSE(front.IsRowVisible(150));
  EXPECT_FALSE(front.IsRowVisible(-1));
  EXPECT_FALSE(front.IsRowVisible(200));

  front.SelectRow(150);
  EXPECT_TRUE(front.IsRowVisible(150));
  EXPECT_FALSE(front.IsRowVisible(0));
  EXPECT_EQ(f.Numbers().SelectedRow(), 150);
  EXPECT_GT(f.Window().numberList->verticalScrollBar()->value(), 0);

  front.SelectRow(200);  // no such row: nothing moves
  EXPECT_EQ(f.Numbers().SelectedRow(), 150);
}

// A list restored at start shows in the window with the row the batch goes
// on from selected, as the user sees it once the box is answered.
TEST(QtFrontEndTest, ARestoredListShowsAndSelectsTheRowToGoOnFrom) {
  // Before the program, which keeps writing into its session journal to its end.
  test::FakeJournalStore journals;
  ProgramFixture f;
  f.Window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Window()));
  test::RecordingJournal& earlier = journals.earlier.emplace_back();
  earlier.imports[0] = "111\r\n222\r\n333\r\n";
  earlier.cells[{0, StatusColumn}] = "OK";
  earlier.place = BatchPlace{1, false, true, {}};
  f.Core().Handle(events::ListenSucceeded{journals});
  QCoreApplication::processEvents();

  ASSERT_EQ(f.boxes.shown.size(), 1U);
  QTableView* list = f.Window().numberList;
  EXPECT_EQ(list->model()->rowCount(), 3);
  EXPECT_EQ(list->model()->index(0, StatusColumn).data().toString(), "OK");
  EXPECT_TRUE(list->selectionModel()->isRowSelected(1, QModelIndex()));
  EXPECT_EQ(f.Numbers().SelectedRow(), 1);
}

TEST(QtFrontEndTest, TheSaveDialogSeamGetsTheRequest) {
  SaveFileRequest seen;
  QtProgramOptions options;
  options.saveFileDialog = [&seen](QWidget*, const SaveFileRequest& request) {
    seen = request;
    return std::filesystem::path("/tmp/x/out.xlsx");
  };
  ProgramFixture f(std::move(options));
  SaveFileRequest request{"/tmp/x", "out.xlsx", {{"Excel", "*.xlsx"}, {"CSV", "*.csv"}}};
  EXPECT_EQ(f.program->FrontEndForTests().ChooseSaveFile(request), "/tmp/x/out.xlsx");
  EXPECT_EQ(seen.startFolder, "/tmp/x");
  EXPECT_EQ(seen.suggestedName, "out.xlsx");
  ASSERT_EQ(seen.filters.size(), 2u);
  EXPECT_EQ(seen.filters[1].pattern, "*.csv");
}

// The real dialog: it starts in the folder with the suggested name and the
// first filter, and a name typed without an extension gets the filter's.
TEST(QtFrontEndTest, TheSaveDialogAddsTheChosenFiltersExtension) {
  test::TempDir dir;
  QStringList filters;
  QString folder;
  QString suggested;
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      poll.stop();
      seen = true;
      filters = dialog->nameFilters();
      folder = dialog->directory().absolutePath();
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name != nullptr) {
        suggested = name->text();
        name->setText(QStringLiteral("results"));
      }
      QMetaObject::invokeMethod(dialog, "accept");
      if (dialog->isVisible()) dialog->reject();
      return;
    }
  });
  poll.start(10);
  ProgramFixture f;
  const SaveFileRequest request{dir.Path(), "out.xlsx", {{"Excel", "*.xlsx"}, {"CSV", "*.csv"}}};
  const std::filesystem::path chosen = f.program->FrontEndForTests().ChooseSaveFile(request);
  ASSERT_TRUE(seen);
  EXPECT_EQ(filters,
            (QStringList{QStringLiteral("Excel (*.xlsx)"), QStringLiteral("CSV (*.csv)")}));
  EXPECT_EQ(folder, QtPath(dir.Path()));
  EXPECT_EQ(suggested, QStringLiteral("out.xlsx"));
  EXPECT_EQ(chosen, dir.Path() / "results.xlsx");
}

TEST(QtFrontEndTest, TheDataFolderIsMadeWhenMissingAndEmptyWhenItCannotBe) {
  test::TempDir dir;
  {
    QtProgramOptions options;
    options.dataFolder = dir.Path() / "a" / "batch-dialer";
    ProgramFixture f(std::move(options));
    EXPECT_EQ(f.program->FrontEndForTests().DataFolder(), dir.Path() / "a" / "batch-dialer");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "a" / "batch-dialer"));
  }
  {
    QtProgramOptions options;
    options.dataFolder = dir.Write("file", "x") / "batch-dialer";
    ProgramFixture f(std::move(options));
    EXPECT_EQ(f.program->FrontEndForTests().DataFolder(), std::filesystem::path());
  }
}

// The front end makes the data folder and adds to its lists through the
// store's private files: 0700 and 0600 whatever the umask, and what an older
// version left open is closed at start.
TEST(QtFrontEndTest, TheDataFolderAndTheListsWrittenThereAreTheUsersAlone) {
  test::TempDir dir;
  const std::filesystem::path data = dir.Path() / "batch-dialer";
  std::filesystem::create_directory(data);
  const std::filesystem::path doNotCall = dir.Write("batch-dialer/\xE5\x85\x8D.txt", "1\r\n");
  ::chmod(data.c_str(), 0755);
  ::chmod(doNotCall.c_str(), 0644);
  const mode_t oldMask = ::umask(0);
  {
    QtProgramOptions options;
    options.dataFolder = data;
    ProgramFixture f(std::move(options));
    FrontEnd& front = f.program->FrontEndForTests();
    EXPECT_EQ(front.DataFolder(), data);
    EXPECT_TRUE(front.OpenForAppending(data / "labels.txt") != nullptr);
  }
  ::umask(oldMask);
  const auto mode = [](const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 01000u;
  };
  EXPECT_EQ(mode(data), 0700u);
  EXPECT_EQ(mode(doNotCall), 0600u);
  EXPECT_EQ(mode(data / "labels.txt"), 0600u);
}

TEST(QtFrontEndTest, FilesOpenByAnyNameAndLocalTimeIsThePcs) {
  ProgramFixture f;
  contract::ExpectFilesOpenByAnyNameAndLocalTime(f.program->FrontEndForTests());
}

}  // namespace front_end_services_test
}  // namespace dialer
