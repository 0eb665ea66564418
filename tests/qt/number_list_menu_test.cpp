// The list's popup menu: opened by a right-button press, then the press
// selects its row, then the chosen command acts on that row.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTest>

#include "core/numbers/number_list.h"
#include "core/text/fixed_texts.h"
#include "number_list_test_support.h"
#include "qt/qt_front_end.h"
#include "qt_test_support.h"

namespace dialer {
namespace {

using test::NumberFiles;
using test::PopupAnswer;
using test::ProgramFixture;
using test::WaitFor;

struct MenuFixture : ProgramFixture {
  MenuFixture() {
    Window().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    // Row 3 holds bytes that are no GBK character; they must come through whole.
    numbers.ImportNumberFile(files.Write("n.txt",
                                         "100\r\n101\r\n102\r\n\x80\xFF"
                                         "103\r\n104"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  }

  QPoint RowPoint(int row) const { return view->visualRect(view->model()->index(row, 1)).center(); }
  QPoint BelowLastRow() const { return QPoint(60, view->viewport()->height() - 3); }

  // Right press at the point, answered by choosing the action (or Esc), and
  // the queued command given its turn.
  bool RightPress(QPoint at, QAction* choice) {
    PopupAnswer answer(choice);
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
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
  ASSERT_TRUE(f.RightPress(f.RowPoint(3), f.Window().copyAction));
  EXPECT_EQ(f.numbers.SelectedRow(), 3);
  EXPECT_EQ(f.ClipboardGbk(), QByteArray("\x80\xFF"
                                         "103"));
  EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
  EXPECT_EQ(f.shownAt, f.view->viewport()->mapToGlobal(f.RowPoint(3)));

  ASSERT_TRUE(f.RightPress(f.RowPoint(1), f.Window().copyAction));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("101"));
  EXPECT_EQ(f.ClipboardGbk(), QByteArray("101"));
  EXPECT_TRUE(f.boxes.shown.empty());
}

TEST(NumberListMenuTest, MarkWritesTheMarkIntoTheRowUnderThePress) {
  MenuFixture f;
  f.view->selectRow(0);
  ASSERT_TRUE(f.RightPress(f.RowPoint(2), f.Window().markAction));
  ASSERT_TRUE(f.RightPress(f.RowPoint(2), f.Window().markAction));  // once more: unchanged
  for (int row = 0; row < f.list.RowCount(); ++row) {
    EXPECT_EQ(f.list.CellText(row, MarkColumn), row == 2 ? Text(texts::kRowMark) : Text()) << row;
    EXPECT_EQ(f.list.CellText(row, StatusColumn), "") << row;
  }
  EXPECT_EQ(f.view->model()->index(2, 3).data().toString(), QString::fromUtf8("标注"));
}

TEST(NumberListMenuTest, PressAfterTheLastRowLeavesNothingSelected) {
  MenuFixture f;
  f.view->selectRow(1);
  ASSERT_TRUE(f.RightPress(f.BelowLastRow(), f.Window().markAction));
  EXPECT_EQ(f.numbers.SelectedRow(), -1);
  for (int row = 0; row < f.list.RowCount(); ++row) EXPECT_EQ(f.list.CellText(row, MarkColumn), "");

  ASSERT_TRUE(f.RightPress(f.BelowLastRow(), f.Window().copyAction));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
  EXPECT_EQ(f.ClipboardGbk(), QByteArray());
}

TEST(NumberListMenuTest, EscClosesOnlyTheMenuAndThePressStillSelects) {
  MenuFixture f;
  f.view->selectRow(0);
  ASSERT_TRUE(f.RightPress(f.RowPoint(3), nullptr));
  EXPECT_TRUE(f.Window().isVisible());
  EXPECT_EQ(f.numbers.SelectedRow(), 3);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  for (int row = 0; row < f.list.RowCount(); ++row) EXPECT_EQ(f.list.CellText(row, MarkColumn), "");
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

}  // namespace
}  // namespace dialer
