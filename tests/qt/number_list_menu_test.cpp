// The list's popup menu: opened by a right-button press, then the press
// selects its row, then the chosen command acts on that row.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <functional>
#include <optional>
#include <string>

#include "core/numbers/number_list.h"
#include "core/text/fixed_texts.h"
#include "number_list_test_support.h"
#include "qt/gbk_codec.h"
#include "qt/qt_front_end.h"
#include "qt_test_support.h"

namespace dialer {
namespace number_list_menu_test {

using test::NumberFiles;
using test::PopupAnswer;
using test::ProgramFixture;
using test::WaitFor;

struct MenuFixture : ProgramFixture {
  MenuFixture() {
    Window().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    // Row 3 holds bytes that are no GBK character; they must come through whole.
    numbers.OnNumberFileChosen(files.Write("n.txt",
                                           "100\r\n101\r\n102\r\n\x80\xFF"
                                           "103\r\n104"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  }

  QPoint RowPoint(int row) const { return view->visualRect(view->model()->index(row, 1)).center(); }
  QPoint BelowLastRow() const { return QPoint(60, view->viewport()->height() - 3); }

  // Where the window system lets the button go up again after a press.
  enum class Release {
    // While the menu is up: the menu holds the pointer, so the list never sees
    // the release. This is what a real display does.
    kToTheMenu,
    // Once the menu has closed, to the list.
    kToTheList,
  };

  // A right press at the point (viewport coordinates), delivered through the
  // window as the window system delivers it, answered by choosing the action
  // (or Esc); then the queued command gets its turn.
  bool RightPress(QPoint at, QAction* choice, Release release = Release::kToTheMenu) {
    QWindow* handle = Window().windowHandle();
    const QPoint inWindow = view->viewport()->mapTo(&Window(), at);
    const std::function<void()> releaseButton = [handle, inWindow] {
      QTest::mouseRelease(handle, Qt::RightButton, {}, inWindow);
    };
    PopupAnswer answer(choice, release == Release::kToTheMenu ? releaseButton : nullptr);
    QTest::mousePress(handle, Qt::RightButton, {}, inWindow);
    if (release == Release::kToTheList) releaseButton();
    QCoreApplication::processEvents();
    shownAt = answer.shownAt;
    return answer.seen && !answer.keyIgnored;
  }

  QByteArray ClipboardGbk() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QString::fromLatin1(kGbkTextMimeType)) : QByteArray("none");
  }

  NumberListController& numbers = Numbers();
  const RowStore& list = Rows();
  QTableView* view = Window().numberList;
  NumberFiles files;
  QPoint shownAt;
};

TEST(NumberListMenuTest, CopyActsOnTheRowUnderThePress) {
  MenuFixture f;
  f.view->selectRow(0);
  ASSERT_TRUE(f.RightPress(f.RowPoint(3), f.Window().MenuAction(MenuCommand::Copy)));
  EXPECT_EQ(f.numbers.SelectedRow(), 3);
  EXPECT_EQ(f.ClipboardGbk(), QByteArray("\x80\xFF"
                                         "103"));
  EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
  EXPECT_EQ(f.shownAt, f.view->viewport()->mapToGlobal(f.RowPoint(3)));

  ASSERT_TRUE(f.RightPress(f.RowPoint(1), f.Window().MenuAction(MenuCommand::Copy)));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("101"));
  EXPECT_EQ(f.ClipboardGbk(), QByteArray("101"));
  EXPECT_TRUE(f.boxes.shown.empty());
}

TEST(NumberListMenuTest, MarkWritesTheMarkIntoTheRowUnderThePress) {
  MenuFixture f;
  f.view->selectRow(0);
  ASSERT_TRUE(f.RightPress(f.RowPoint(2), f.Window().MenuAction(MenuCommand::Mark)));
  ASSERT_TRUE(f.RightPress(f.RowPoint(2),
                           f.Window().MenuAction(MenuCommand::Mark)));  // once more: unchanged
  for (int row = 0; row < f.list.RowCount(); ++row) {
    EXPECT_EQ(f.list.CellText(row, MarkColumn), row == 2 ? Text(texts::kRowMark) : Text()) << row;
    EXPECT_EQ(f.list.CellText(row, StatusColumn), "") << row;
  }
  EXPECT_EQ(f.view->model()->index(2, 3).data().toString(), QString::fromUtf8("标注"));
}

// Two right presses, each answered; the second decides what is selected and
// what the command acts on, however the release of the button is delivered.
TEST(NumberListMenuTest, TheCommandActsOnWhatTheSecondPressSelected) {
  constexpr int kBelowLastRow = -1;
  struct Case {
    const char* name;
    int firstRow;
    std::optional<MenuCommand> firstChoice;  // none: Esc
    int secondRow;
    std::optional<MenuCommand> secondChoice;
    int selectedAfter;
    const char* clipboardGbk;  // nullptr: the clipboard is left alone
    int markedRow;             // -1: no mark anywhere
  };
  const Case cases[] = {
      {"row 3 after row 0, 复制", 0, std::nullopt, 3, MenuCommand::Copy, 3,
       "\x80\xFF"
       "103",
       -1},
      {"row 3 after row 0, Esc", 0, std::nullopt, 3, std::nullopt, 3, nullptr, -1},
      {"after the last row once a row was copied, 复制", 1, MenuCommand::Copy, kBelowLastRow,
       MenuCommand::Copy, -1, "", -1},
      {"after the last row once row 1 was chosen, 标记", 1, std::nullopt, kBelowLastRow,
       MenuCommand::Mark, -1, nullptr, -1},
      {"row 2 after row 4, 标记", 4, std::nullopt, 2, MenuCommand::Mark, 2, nullptr, 2},
  };
  using Release = MenuFixture::Release;
  for (const Case& c : cases) {
    for (Release release : {Release::kToTheMenu, Release::kToTheList}) {
      SCOPED_TRACE(std::string(c.name) + (release == Release::kToTheMenu
                                              ? ", released over the menu"
                                              : ", released over the list"));
      MenuFixture f;
      auto choice = [&f](std::optional<MenuCommand> command) {
        return command ? f.Window().MenuAction(*command) : nullptr;
      };
      auto point = [&f](int row) {
        return row == kBelowLastRow ? f.BelowLastRow() : f.RowPoint(row);
      };
      ASSERT_TRUE(f.RightPress(point(c.firstRow), choice(c.firstChoice), release));
      ASSERT_EQ(f.numbers.SelectedRow(), c.firstRow);
      ASSERT_TRUE(f.RightPress(point(c.secondRow), choice(c.secondChoice), release));

      EXPECT_EQ(f.numbers.SelectedRow(), c.selectedAfter);
      const QModelIndex current = f.view->currentIndex();
      EXPECT_EQ(current.isValid() ? current.row() : -1, c.selectedAfter);
      if (c.clipboardGbk == nullptr) {
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
      } else {
        EXPECT_EQ(f.ClipboardGbk(), QByteArray(c.clipboardGbk));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), GbkToQString(c.clipboardGbk));
      }
      for (int row = 0; row < f.list.RowCount(); ++row) {
        EXPECT_EQ(f.list.CellText(row, MarkColumn),
                  row == c.markedRow ? Text(texts::kRowMark) : Text())
            << row;
        EXPECT_EQ(f.list.CellText(row, StatusColumn), "") << row;
      }
      EXPECT_TRUE(f.Window().isVisible());
      EXPECT_TRUE(f.boxes.shown.empty());
    }
  }
}

// A second right press soon after the first at the same spot reaches the list
// as a double click; it is a press all the same.
TEST(NumberListMenuTest, APressThatComesAsADoubleClickOpensTheMenuToo) {
  for (const bool onRow : {true, false}) {
    SCOPED_TRACE(onRow ? "on row 2" : "after the last row");
    MenuFixture f;
    ASSERT_TRUE(f.RightPress(f.RowPoint(1), nullptr));
    const QPoint at = onRow ? f.RowPoint(2) : f.BelowLastRow();
    PopupAnswer answer(f.Window().MenuAction(MenuCommand::Copy));
    QTest::mouseDClick(f.view->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(f.view->viewport(), Qt::RightButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(f.numbers.SelectedRow(), onRow ? 2 : -1);
    EXPECT_EQ(f.ClipboardGbk(), onRow ? QByteArray("102") : QByteArray());
  }
}

// 从此号码开始拨号 wants a row; 导出结果 does not.
TEST(NumberListMenuTest, ItemsThatNeedARowAreOfferedOnlyOnARow) {
  for (const bool onRow : {true, false}) {
    SCOPED_TRACE(onRow ? "on row 1" : "after the last row");
    MenuFixture f;
    QAction* startHere = f.Window().MenuAction(MenuCommand::StartHere);
    QAction* exportResults = f.Window().MenuAction(MenuCommand::Export);
    bool startHereOffered = false;
    bool exportOffered = false;
    const std::function<void()> look = [&] {
      startHereOffered = startHere->isEnabled();
      exportOffered = exportResults->isEnabled();
    };
    PopupAnswer answer(nullptr, look);
    QTest::mousePress(f.view->viewport(), Qt::RightButton, {},
                      onRow ? f.RowPoint(1) : f.BelowLastRow());
    ASSERT_TRUE(answer.seen);
    EXPECT_EQ(startHereOffered, onRow);
    EXPECT_TRUE(exportOffered);
  }
}

TEST(NumberListMenuTest, APressOnAPartlyShownRowDoesNotScrollIt) {
  MenuFixture f;
  std::string many;
  for (int i = 0; i < 40; ++i) many += "200\r\n";
  f.numbers.OnNumberFileChosen(f.files.Write("many.txt", many));
  QCoreApplication::processEvents();
  // Rows that do not fit the height evenly leave the bottom one cut off.
  const int height = f.view->viewport()->height();
  int rowHeight = 20;
  while (height % rowHeight < rowHeight / 3) ++rowHeight;
  f.view->verticalHeader()->setDefaultSectionSize(rowHeight);
  const int cutOff = f.view->rowAt(height - 1);
  ASSERT_GT(f.view->visualRect(f.view->model()->index(cutOff, 1)).bottom(), height - 1);

  const int scrolledTo = f.view->verticalScrollBar()->value();
  ASSERT_TRUE(f.RightPress(QPoint(60, height - 2), nullptr));
  EXPECT_EQ(f.numbers.SelectedRow(), cutOff);
  EXPECT_EQ(f.view->verticalScrollBar()->value(), scrolledTo);
}

TEST(NumberListMenuTest, ModifiersStillOpenTheMenuButTheHeaderDoesNot) {
  MenuFixture f;
  {
    PopupAnswer answer(nullptr);
    QTest::mousePress(f.view->viewport(), Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier,
                      f.RowPoint(1));
    EXPECT_TRUE(answer.seen);
  }
  {
    PopupAnswer answer(nullptr);
    QHeaderView* header = f.view->horizontalHeader();
    QTest::mousePress(header, Qt::RightButton, {}, QPoint(20, header->height() / 2));
    QTest::mousePress(f.view->viewport(), Qt::LeftButton, {}, f.RowPoint(2));
    QTest::keyClick(f.view, Qt::Key_Menu);
    EXPECT_FALSE(WaitFor([&answer] { return answer.seen; }, std::chrono::milliseconds(200)));
  }
}

}  // namespace number_list_menu_test
}  // namespace dialer
