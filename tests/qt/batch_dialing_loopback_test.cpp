// The whole batch through the real window: a file imported with 按钮3, the
// timer started with 按钮4, and a phone on loopback playing the calls.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/link/message_codec.h"
#include "core/numbers/number_list.h"
#include "core/text/fixed_texts.h"
#include "phone_link_test_phone.h"
#include "qt_test_support.h"

namespace dialer {
namespace batch_dialing_loopback_test {

using test::ProgramFixture;
using test::TestPhone;
using test::WaitFor;
using namespace std::chrono_literals;

class BatchDialingLoopbackTest : public testing::Test {
 protected:
  // The batch ticks this fast here; the program's own period is tested in
  // batch_buttons_test.
  static constexpr int kTickMs = 100;

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const QString path = dir_.filePath(QStringLiteral("numbers.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("111\r\n222\r\n333\r\n");
    file.close();
    QtProgramOptions options;
    options.openFileDialog = [path](QWidget*, const QString&) { return path; };
    options.tickPeriodMs = kTickMs;
    fixture_ = std::make_unique<ProgramFixture>(std::move(options));
    phone_ = std::make_unique<TestPhone>(fixture_->Port());
    ASSERT_TRUE(phone_->WaitConnected());
    ASSERT_TRUE(WaitFor([this] { return !fixture_->boxes.shown.empty(); }));
    QTest::mouseClick(Window().importButton, Qt::LeftButton);
    ASSERT_EQ(List().RowCount(), 3);
  }

  MainWindow& Window() { return fixture_->Window(); }
  const RowStore& List() { return fixture_->Rows(); }

  // What the phone should have received after the dials of these numbers.
  static Text Dials(std::initializer_list<const char*> numbers) {
    Text all;
    for (const char* n : numbers) all += DialCommand(n);
    return all;
  }
  bool WaitReceived(const Text& expected, std::chrono::milliseconds timeout = 4000ms) {
    return WaitFor([&] { return phone_->Received().size() >= expected.size(); }, timeout) &&
           phone_->Received() == expected;
  }
  // Nothing more arrives for a while (several ticks).
  bool StaysAt(const Text& expected) {
    WaitFor([] { return false; }, std::chrono::milliseconds(5 * kTickMs));
    return phone_->Received() == expected;
  }
  void PlayCall() {
    phone_->Send("BCDH;");
    WaitFor(
        [this] { return Window().statusLabel->text().endsWith(QString::fromUtf8("拨出电话")); });
    phone_->Send("ZZTH;");
    WaitFor(
        [this] { return Window().statusLabel->text().endsWith(QString::fromUtf8("正在通话")); });
    phone_->Send("DHGD;");
  }
  Text Status(int row) { return List().CellText(row, StatusColumn); }

  QTemporaryDir dir_;
  std::unique_ptr<ProgramFixture> fixture_;
  std::unique_ptr<TestPhone> phone_;
};

TEST_F(BatchDialingLoopbackTest, ThreeCallsDialThreeRowsAndMarkEachDone) {
  QTest::mouseClick(Window().startButton, Qt::LeftButton);
  ASSERT_TRUE(WaitReceived(Dials({"111"})));
  EXPECT_EQ(Status(0), "");

  PlayCall();
  ASSERT_TRUE(WaitReceived(Dials({"111", "222"})));
  EXPECT_EQ(Status(0), texts::kRowDone);
  EXPECT_EQ(Status(1), "");

  PlayCall();
  ASSERT_TRUE(WaitReceived(Dials({"111", "222", "333"})));
  EXPECT_EQ(Status(1), texts::kRowDone);

  PlayCall();
  ASSERT_TRUE(WaitFor([this] { return Status(2) == texts::kRowDone; }));
  // After the last row nothing more goes out, not even a bare "拨号;".
  EXPECT_TRUE(StaysAt(Dials({"111", "222", "333"})));
  EXPECT_EQ(fixture_->Core().RowCursor(), 3);
}

TEST_F(BatchDialingLoopbackTest, StopHoldsTheBatchAndStartResumesWithoutRedialling) {
  QTest::mouseClick(Window().startButton, Qt::LeftButton);
  ASSERT_TRUE(WaitReceived(Dials({"111"})));
  // A second press keeps the running timer as it is.
  const int remaining = Window().timer->remainingTime();
  QTest::mouseClick(Window().startButton, Qt::LeftButton);
  EXPECT_LE(Window().timer->remainingTime(), remaining);

  QTest::mouseClick(Window().stopButton, Qt::LeftButton);
  EXPECT_FALSE(Window().timer->isActive());
  PlayCall();
  EXPECT_TRUE(StaysAt(Dials({"111"})));
  EXPECT_EQ(Status(0), "");

  QTest::mouseClick(Window().startButton, Qt::LeftButton);
  ASSERT_TRUE(WaitReceived(Dials({"111", "222"})));
  EXPECT_EQ(Status(0), texts::kRowDone);
}

}  // namespace batch_dialing_loopback_test
}  // namespace dialer
