// 超级列表框1 as the user sees it: columns, selection, header presses, and
// what an import tells the view.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "core/numbers/number_list.h"
#include "number_list_test_support.h"
#include "qt/gbk_codec.h"
#include "qt/number_list_model.h"
#include "qt_test_support.h"

namespace dialer {
namespace number_list_view_test {

using test::NumberFiles;
using test::ProgramFixture;
using test::WaitFor;

// Builds `count` CRLF-ended numbers counting up from 13800000000, so Lines(3) gives 13800000000,
// 13800000001 and 13800000002, and line i of any call is 13800000000 plus i.
std::string Lines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += std::to_string(13800000000LL + i) + "\r\n";
  return bytes;
}

// Gives the point in viewport coordinates, which is what clicks sent to view->viewport() expect.
QPoint CellCentre(QTableView* view, int row, int column) {
  return view->visualRect(view->model()->index(row, column)).center();
}

// Checks each of the seven columns' header text, width and alignment, and that no cell is editable
// or carries an icon or check box.
TEST(NumberListViewTest, ColumnsAsDesignedNamesAndRemarksAfterThem) {
  ProgramFixture f;
  QTableView* view = f.Window().numberList;
  QAbstractItemModel* model = view->model();
  ASSERT_NE(model, nullptr);
  struct {
    const char* header;
    int width;
    Qt::Alignment alignment;
  } const columns[] = {{"序号", 40, Qt::AlignLeft | Qt::AlignVCenter},
                       {"电话号码", 100, Qt::AlignCenter},
                       {"状态", 45, Qt::AlignCenter},
                       {"标注", 75, Qt::AlignCenter},
                       {"姓名", 80, Qt::AlignLeft | Qt::AlignVCenter},
                       {"备注", 160, Qt::AlignLeft | Qt::AlignVCenter},
                       {"手机", 100, Qt::AlignLeft | Qt::AlignVCenter}};
  ASSERT_EQ(model->columnCount(), 7);
  EXPECT_EQ(model->rowCount(), 0);
  NumberFiles files;
  // One row is imported so that index(0, c) exists; the per-cell roles are asked of that row.
  f.Import(files.Write("n.txt", "1\r\n"));
  for (int c = 0; c < 7; ++c) {
    EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8(columns[c].header));
    EXPECT_EQ(view->columnWidth(c), columns[c].width) << c;
    EXPECT_EQ(model->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              columns[c].alignment)
        << c;
    EXPECT_FALSE(model->flags(model->index(0, c)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->index(0, c).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(model->index(0, c).data(Qt::CheckStateRole).isValid());
  }
  EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(view->showGrid());
  EXPECT_FALSE(view->isSortingEnabled());
  EXPECT_TRUE(view->verticalHeader()->isHidden());
  // Section 0 of the vertical header exists only once the import above has added a row.
  EXPECT_EQ(view->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
  EXPECT_EQ(f.Numbers().SelectedRow(), -1);
}

TEST(NumberListViewTest, ClicksSelectWholeRowsAndHeaderPressesDoNothing) {
  ProgramFixture f;
  f.Window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Window()));
  QTableView* view = f.Window().numberList;
  NumberListController& numbers = f.Numbers();
  NumberFiles files;
  numbers.OnNumberFileChosen(files.Write("n.txt", "333\r\n111\r\n222"));

  // The click lands on column 3 of row 1, yet the whole row is selected, so the selection holds
  // one index per column, kColumnCount in all.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCentre(view, 1, 3));
  EXPECT_EQ(numbers.SelectedRow(), 1);
  EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), kColumnCount);

  QHeaderView* header = view->horizontalHeader();
  // Presses on the first four header sections must not sort or reselect: 333 stays in row 0 and
  // 222 in row 2, as in the file.
  for (int section = 0; section < 4; ++section) {
    const QPoint at(header->sectionViewportPosition(section) + 5, header->height() / 2);
    QTest::mouseClick(header, Qt::LeftButton, {}, at);
  }
  EXPECT_EQ(numbers.SelectedRow(), 1);
  EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), kColumnCount);
  EXPECT_EQ(f.Rows().CellText(0, NumberColumn), "333");
  EXPECT_EQ(f.Rows().CellText(2, NumberColumn), "222");

  // A point three pixels above the bottom of the viewport lies below the three rows, so the click
  // hits no row and clears the selection.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    QPoint(60, view->viewport()->height() - 3));
  EXPECT_EQ(numbers.SelectedRow(), -1);
}

TEST(NumberListViewTest, ImportTellsTheViewOnceAndLeavesSelectionAndScrolling) {
  ProgramFixture f;
  f.Window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Window()));
  QTableView* view = f.Window().numberList;
  NumberListController& numbers = f.Numbers();
  NumberFiles files;
  // The same 5000-line file is imported twice, and the second import appends its lines after the
  // first, so the list ends with 10000 rows.
  const QString file = files.Write("n.txt", Lines(5000));
  numbers.OnNumberFileChosen(file);
  view->selectRow(2);

  // The spy is made after the first import, so it records only the second one.
  QSignalSpy inserted(view->model(), &QAbstractItemModel::rowsInserted);
  numbers.OnNumberFileChosen(file);
  // The whole import arrives as one insertion, whose arguments are parent, first and last: rows
  // 5000 to 9999.
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 5000);
  EXPECT_EQ(inserted[0][2].toInt(), 9999);
  EXPECT_EQ(view->model()->rowCount(), 10000);
  // Rows are added after the selected one, so the selection stays on row 2 and the scroll bar
  // stays at the top.
  EXPECT_EQ(numbers.SelectedRow(), 2);
  EXPECT_EQ(view->verticalScrollBar()->value(), 0);
  // The last row shows 5000, its line's place in its own file, not 10000, beside that line's
  // number 13800004999.
  EXPECT_EQ(view->model()->index(9999, 0).data().toString(), QStringLiteral("5000"));
  EXPECT_EQ(view->model()->index(9999, 1).data().toString(), QStringLiteral("13800004999"));

  // A file that does not exist inserts nothing and emits no further rowsInserted.
  numbers.OnNumberFileChosen(files.Path(QStringLiteral("missing.txt")));
  EXPECT_EQ(inserted.size(), 1);
}

TEST(NumberListViewTest, ChangedCellsReachTheView) {
  ProgramFixture f;
  NumberFiles files;
  f.Import(files.Write("n.txt", "1"));
  QAbstractItemModel* model = f.Window().numberList->model();
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  // Only row 0 exists, so only this Mark changes a cell; row 1 and -1 must change nothing.
  f.Core().Handle(events::MenuChosen{MenuCommand::Mark, 0});
  f.Core().Handle(events::MenuChosen{MenuCommand::Mark, 1});   // no such row
  f.Core().Handle(events::MenuChosen{MenuCommand::Mark, -1});  // none selected
  ASSERT_EQ(changed.size(), 1);
  // The one dataChanged starts at row 0's mark cell, and that cell now reads 标注.
  EXPECT_EQ(changed[0][0].value<QModelIndex>(), model->index(0, MarkColumn));
  EXPECT_EQ(model->index(0, MarkColumn).data().toString(), QString::fromUtf8("标注"));
  EXPECT_EQ(model->rowCount(), 1);
}

// A number in bytes that GBK does not define stays those bytes in the list;
// only the display shows a stand-in for them.
TEST(NumberListViewTest, NumberThatIsNotGbkKeepsItsBytes) {
  ProgramFixture f;
  NumberFiles files;
  // 0x80 and 0xFF lead no GBK character; 0xA1 0x31 is no pair either.
  const std::string odd =
      "\x80\x31\xFF\xFF\xA1"
      "138";
  // The second line, B2 A6, is a defined GBK pair, so it is shown decoded as 拨.
  f.Import(files.Write("n.txt", odd + "\r\n" + "\xB2\xA6"));
  const RowStore& list = f.Rows();
  ASSERT_EQ(list.RowCount(), 2);
  // The stored cell keeps the file's exact bytes, even those GBK does not define.
  EXPECT_EQ(list.CellText(0, NumberColumn), odd);
  EXPECT_EQ(list.CellText(1, NumberColumn), "\xB2\xA6");
  // Row 0's undecodable bytes still produce some display text.
  EXPECT_FALSE(f.Window().numberList->model()->index(0, 1).data().toString().isEmpty());
  EXPECT_EQ(f.Window().numberList->model()->index(1, 1).data().toString(), QString::fromUtf8("拨"));
}

// Samples one pixel two pixels inside the left edge of the row's first cell, at its vertical
// centre, from a grab of the viewport, so the row's painted background can be compared.
QRgb RowColour(QTableView* view, int row) {
  const QImage image = view->viewport()->grab().toImage();
  const QRect cell = view->visualRect(view->model()->index(row, 0));
  return image.pixel(cell.left() + 2, cell.center().y());
}

TEST(NumberListViewTest, SelectionShowsOnlyWhileTheListHasFocus) {
  ProgramFixture f;
  f.Window().show();
  QApplication::setActiveWindow(&f.Window());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window()));
  QTableView* view = f.Window().numberList;
  NumberFiles files;
  f.Import(files.Write("n.txt", Lines(3)));
  view->selectRow(0);

  view->setFocus();
  // Focus moves through events, so the test waits until the view really has it before grabbing.
  ASSERT_TRUE(WaitFor([view] { return view->hasFocus(); }));
  const QRgb focused = RowColour(view, 0);
  f.Window().addressEdit->setFocus();
  ASSERT_TRUE(WaitFor([f = &f.Window()] { return f->addressEdit->hasFocus(); }));
  const QRgb unfocused = RowColour(view, 0);
  // Once focus moves to the address box, selected row 0 paints like unselected row 1, yet it stays
  // selected.
  EXPECT_NE(focused, unfocused);
  EXPECT_EQ(unfocused, RowColour(view, 1));
  EXPECT_EQ(f.Numbers().SelectedRow(), 0);
}

}  // namespace number_list_view_test
}  // namespace dialer
