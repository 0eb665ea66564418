// The keys 1 to 9 and 0 on the focused list, and the popup's 重拨此标注的号码
// and 加入免打扰, on the real widgets offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "core/numbers/number_list.h"
#include "core/text/fixed_texts.h"
#include "number_list_test_support.h"
#include "qt/gbk_codec.h"
#include "qt_test_support.h"

namespace dialer {
namespace outcome_labels_test {

using test::NumberFiles;
using test::PopupAnswer;
using test::ProgramFixture;

// Made before the program, which is given its data folder.
struct Files {
  NumberFiles files;
};

struct LabelsFixture : Files, ProgramFixture {
  static QtProgramOptions InDataFolder(const NumberFiles& files) {
    QtProgramOptions options;
    options.dataFolder = files.Path(QStringLiteral("data")).toStdString();
    return options;
  }
  LabelsFixture() : ProgramFixture(InDataFolder(files)) {
    program->RunCreatedHandler();
    Window().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    Import(files.Write(QStringLiteral("n.txt"), "100\r\n101\r\n102\r\n103"));
    view->setFocus();
  }
  QString Shown(int row, int column) const {
    return view->model()->index(row, column).data().toString();
  }
  void Choose(int row, MenuCommand command) {
    PopupAnswer answer(Window().MenuAction(command));
    const QPoint at = view->visualRect(view->model()->index(row, 1)).center();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
    ASSERT_TRUE(answer.seen);
    QCoreApplication::processEvents();
  }

  QTableView* view = Window().numberList;
};

TEST(OutcomeLabelsTest, DigitKeysLabelTheSelectedRowAndShowAtOnce) {
  LabelsFixture f;
  // Made at start, where the README says.
  EXPECT_TRUE(QFile::exists(f.files.Path(QStringLiteral("data/标注.txt"))));
  f.view->selectRow(1);
  QTest::keyClick(f.view, Qt::Key_3);
  // The cell shows it without waiting for any later event.
  EXPECT_EQ(f.Shown(1, MarkColumn), QStringLiteral("3 未接通"));
  f.view->selectRow(2);
  QTest::keyClick(f.view, Qt::Key_7, Qt::KeypadModifier);
  EXPECT_EQ(f.Shown(2, MarkColumn), QStringLiteral("7 稍后回拨"));
  // Selection moved by the keyboard: the key follows it.
  QTest::keyClick(f.view, Qt::Key_Up);
  QTest::keyClick(f.view, Qt::Key_0);
  EXPECT_EQ(f.Shown(1, MarkColumn), QString());
  // With Ctrl a digit is not a label.
  QTest::keyClick(f.view, Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(f.Shown(1, MarkColumn), QString());
  EXPECT_EQ(f.Shown(2, MarkColumn), QStringLiteral("7 稍后回拨"));
}

TEST(OutcomeLabelsTest, RedialAndDoNotCallFromThePopup) {
  LabelsFixture f;
  f.view->selectRow(0);
  QTest::keyClick(f.view, Qt::Key_3);
  f.Choose(0, MenuCommand::RedialLabel);
  EXPECT_EQ(f.Core().Pass(), f.Core().Labels().Of(3));
  f.Choose(2, MenuCommand::DoNotCall);
  EXPECT_EQ(f.Shown(2, StatusColumn), QStringLiteral("免打扰"));
  QFile file(f.files.Path(QStringLiteral("data/免打扰.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                       "102\r\n"));
}

}  // namespace outcome_labels_test
}  // namespace dialer
