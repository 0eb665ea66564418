// Importing number files at the window: through 按钮3's dialog and by dropping
// files anywhere on the window.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "number_list_test_support.h"
#include "qt_test_support.h"

namespace dialer {
namespace number_list_import_test {

using test::DragAndDrop;
using test::NumberFiles;
using test::ProgramFixture;

// Pairs each row's serial cell with its number cell; the expectations show the serial starting
// again at 1 for every imported file.
std::vector<std::pair<Text, Text>> Rows(const RowStore& list) {
  std::vector<std::pair<Text, Text>> rows;
  for (int row = 0; row < list.RowCount(); ++row)
    rows.emplace_back(list.CellText(row, SerialColumn), list.CellText(row, NumberColumn));
  return rows;
}

using Expected = std::vector<std::pair<Text, Text>>;

// The dialog as the window's seam: answers from a script, records what it was offered.
struct ScriptedDialog {
  // Consumed front to back, one per dialog opening; an empty QString stands for a cancelled
  // dialog.
  std::vector<QString> answers;
  std::vector<QString> offered;
  // The lambda captures `this`, so the ScriptedDialog must outlive every use of the returned
  // function; in these tests it is declared before the fixture that holds the function.
  std::function<QString(QWidget*, const QString&)> Function() {
    return [this](QWidget*, const QString& initialFile) {
      offered.push_back(initialFile);
      const QString answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    };
  }
};

TEST(NumberListImportTest, DialogImportsTheChosenFileAndRemembersIt) {
  NumberFiles files;
  const QString first = files.Write("a.txt", "111\r\n222\r\n");
  const QString second = files.Write("b.txt", "333");
  ScriptedDialog dialog;
  // First click chooses `first`, the second cancels, and the third chooses `second`.
  dialog.answers = {first, QString(), second};
  QtProgramOptions options;
  options.openFileDialog = dialog.Function();
  ProgramFixture f(std::move(options));

  QTest::mouseClick(f.Window().importButton, Qt::LeftButton);
  EXPECT_EQ(Rows(f.Rows()), (Expected{{"1", "111"}, {"2", "222"}}));
  QTest::mouseClick(f.Window().importButton, Qt::LeftButton);  // cancelled
  EXPECT_EQ(f.Rows().RowCount(), 2);
  QTest::mouseClick(f.Window().importButton, Qt::LeftButton);
  // The third row's serial is 1, not 3, because b.txt's rows are numbered on their own.
  EXPECT_EQ(Rows(f.Rows()), (Expected{{"1", "111"}, {"2", "222"}, {"1", "333"}}));

  // Nothing chosen yet at first; afterwards the last chosen file, which a
  // cancelled dialog leaves as it was.
  EXPECT_EQ(dialog.offered, (std::vector<QString>{QString(), first, first}));
  // No box appears because no number repeats, and the import leaves no row selected.
  EXPECT_TRUE(f.boxes.shown.empty());
  EXPECT_EQ(f.Numbers().SelectedRow(), -1);
}

// Runs `answer` on the next file dialog from inside its own loop. A dialog
// that is still open afterwards is closed, so that the test fails rather than
// waits; `closed` tells whether the answer closed it.
struct FileDialogAnswer {
  // Polls every 10 ms because the click opens a modal dialog with its own loop; the poll timer
  // fires inside that loop. If no visible dialog turns up within 20 s, polling stops and `seen`
  // stays false. The object must be constructed before the click.
  explicit FileDialogAnswer(std::function<void(QFileDialog*)> answer) {
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &poll, [this, answer] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        poll.stop();
        seen = true;
        answer(dialog);
        // If the answer left the dialog open it is rejected, so that the click returns and the
        // test fails on `closed` instead of blocking.
        closed = !dialog->isVisible();
        if (!closed) dialog->reject();
        return;
      }
      if (clock.elapsed() > 20000) poll.stop();
    });
    poll.start(10);
  }
  QTimer poll;
  QElapsedTimer clock;
  bool seen = false;
  bool closed = false;
};

TEST(NumberListImportTest, RealDialogOffersTextFilesAndTheLastChosenFile) {
  NumberFiles files;
  const QString chosen = files.Write("a.txt", "111\r\n222");
  // Uses the real QFileDialog instead of a script; the created handler runs before the window is
  // shown.
  ProgramFixture f({}, ProgramFixture::Dialog::Real);
  f.program->RunCreatedHandler();
  MainWindow& window = f.Window();
  window.show();

  QStringList filters;
  QString selectedFilter;
  // Starts at Directory so that the ExistingFile check passes only if a dialog was actually seen
  // and its mode read.
  QFileDialog::FileMode mode = QFileDialog::Directory;
  FileDialogAnswer choose([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    selectedFilter = dialog->selectedNameFilter();
    mode = dialog->fileMode();
    // Typed as the user would: selectFile() leaves a focused name box alone.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name != nullptr) name->setText(chosen);
    // Invoked by name through the meta-object, so the dialog accepts as if its button had been
    // pressed.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  QTest::mouseClick(window.importButton, Qt::LeftButton);
  // The row count and the filter checks mean nothing unless the dialog was both found and closed
  // by the answer.
  ASSERT_TRUE(choose.seen && choose.closed);
  // The design's text files first and chosen at start, then the tables.
  EXPECT_EQ(filters, QString::fromUtf8("文本文件 (*.txt);;Excel 工作簿 (*.xlsx);;"
                                       "CSV (逗号分隔) (*.csv);;号码列表 (*.txt *.xlsx *.csv);;"
                                       "所有文件 (*.*)")
                         .split(QStringLiteral(";;")));
  EXPECT_EQ(selectedFilter, filters.value(0));
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_EQ(f.Rows().RowCount(), 2);

  QStringList offered;
  FileDialogAnswer cancel([&](QFileDialog* dialog) {
    // On the second opening, selectedFiles shows what the dialog starts with, which should be the
    // file chosen the first time.
    offered = dialog->selectedFiles();
    dialog->reject();
  });
  QTest::mouseClick(window.importButton, Qt::LeftButton);
  ASSERT_TRUE(cancel.seen && cancel.closed);
  EXPECT_EQ(offered, QStringList{chosen});
  EXPECT_EQ(f.Rows().RowCount(), 2);
  EXPECT_TRUE(f.boxes.shown.empty());
}

// Returns a new QMimeData owned by the caller; the tests hold it in unique_ptr or pass stack
// objects.
QMimeData* Files(const std::vector<QString>& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QString& path : paths) urls.push_back(QUrl::fromLocalFile(path));
  data->setUrls(urls);
  return data;
}

// Runs the created handler before showing the window; the last drop test shows that drops are
// refused without it.
struct DropFixture : ProgramFixture {
  DropFixture() {
    program->RunCreatedHandler();
    Window().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window()));
  }
  // DragAndDrop takes window coordinates, so the viewport's centre is mapped to the window.
  QPoint OverList() {
    QWidget* viewport = Window().numberList->viewport();
    return viewport->mapTo(&Window(), viewport->rect().center());
  }
};

TEST(NumberListDropTest, DroppedFilesAreImportedInOrderEachFromOne) {
  DropFixture f;
  NumberFiles files;
  const QString a = files.Write("a.txt", "111\r\n222");
  // The .lst extension shows that a non-table extension is read as text.
  const QString b = files.Write("numbers.lst", "333\n");  // any extension but a table's
  QDir().mkdir(files.Path("folder"));

  std::unique_ptr<QMimeData> one(Files({b}));
  EXPECT_TRUE(DragAndDrop(&f.Window(), f.OverList(), *one).enterAccepted);
  EXPECT_EQ(Rows(f.Rows()), (Expected{{"1", "333"}}));

  // The folder in the middle yields no rows, and the two files are imported in the order given.
  std::unique_ptr<QMimeData> several(Files({a, files.Path("folder"), b}));
  const test::DragOutcome outcome = DragAndDrop(&f.Window(), f.OverList(), *several);
  EXPECT_TRUE(outcome.enterAccepted && outcome.moveAccepted);
  EXPECT_EQ(Rows(f.Rows()), (Expected{{"1", "333"}, {"1", "111"}, {"2", "222"}, {"1", "333"}}));

  std::unique_ptr<QMimeData> folder(Files({files.Path("folder")}));
  DragAndDrop(&f.Window(), f.OverList(), *folder);
  EXPECT_EQ(f.Rows().RowCount(), 4);
  // 333 came twice: one box after the drop of several files, none after the
  // folder.
  ASSERT_EQ(f.boxes.shown.size(), 1u);
  // Only the start of the box text is compared, so whatever follows the count is not pinned down.
  EXPECT_EQ(f.boxes.shown[0].text.rfind(test::Gbk("有 1 个号码与列表中已有的号码重复"), 0), 0u);
}

TEST(NumberListDropTest, OnlyLocalFilesAreTaken) {
  DropFixture f;
  NumberFiles files;
  const QString a = files.Write("a.txt", "111");
  QMimeData text;
  text.setText(a);
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.invalid/numbers.txt"))});
  QMimeData mixed;
  // One non-local URL is enough for the whole drop to be refused, even though the other URL is a
  // local file.
  mixed.setUrls({QUrl::fromLocalFile(a), QUrl(QStringLiteral("https://example.invalid/n.txt"))});
  for (const QMimeData* data : {&text, &web, &mixed}) {
    const test::DragOutcome outcome = DragAndDrop(&f.Window(), f.OverList(), *data);
    EXPECT_FALSE(outcome.enterAccepted);
    EXPECT_FALSE(outcome.moveAccepted);
  }
  EXPECT_EQ(f.Rows().RowCount(), 0);
}

TEST(NumberListDropTest, EveryPlaceOfTheWindowTakesTheDrop) {
  DropFixture f;
  NumberFiles files;
  std::unique_ptr<QMimeData> data(Files({files.Write("a.txt", "1")}));
  int expected = 0;
  // No visible child accepts drops itself, yet a drop at each child's centre is taken by the
  // window, and each drop adds exactly one row.
  for (QWidget* control : f.Window().findChildren<QWidget*>()) {
    if (!control->isVisible()) continue;
    EXPECT_FALSE(control->acceptDrops()) << control->objectName().toStdString();
    const QPoint at = control->mapTo(&f.Window(), control->rect().center());
    EXPECT_TRUE(DragAndDrop(&f.Window(), at, *data).enterAccepted)
        << control->objectName().toStdString();
    EXPECT_EQ(f.Rows().RowCount(), ++expected);
  }
  // A point at the window's edge, outside any child, is also accepted.
  EXPECT_TRUE(DragAndDrop(&f.Window(), QPoint(2, 2), *data).enterAccepted);
}

// Without RunCreatedHandler the window is shown but refuses the drag as soon as it enters.
TEST(NumberListDropTest, NoDropsBeforeTheWindowIsRegistered) {
  ProgramFixture f;
  f.Window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Window()));
  NumberFiles files;
  std::unique_ptr<QMimeData> data(Files({files.Write("a.txt", "1")}));
  EXPECT_FALSE(DragAndDrop(&f.Window(), QPoint(2, 2), *data).enterAccepted);
  EXPECT_EQ(f.Rows().RowCount(), 0);
}

TEST(NumberListImportTest, Utf16FileBecomesGbk) {
  ProgramFixture f;
  NumberFiles files;
  // "中1\r\n" and an emoji that GBK cannot hold, little-endian with its mark.
  const std::string bytes("\xFF\xFE\x2D\x4E\x31\x00\x0D\x00\x0A\x00\x3D\xD8\x00\xDE\x32\x00", 16);
  f.Import(files.Write("u.txt", bytes));
  // The character GBK cannot hold comes out as "?", and the CR LF pair splits the text into two
  // rows.
  EXPECT_EQ(Rows(f.Rows()), (Expected{{"1",
                                       "\xD6\xD0"
                                       "1"},
                                      {"2", "?2"}}));
}

}  // namespace number_list_import_test
}  // namespace dialer
