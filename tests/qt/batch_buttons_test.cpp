// 按钮4 and 按钮5 as they reach 时钟1.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "qt_test_support.h"

namespace dialer {
namespace batch_buttons_test {

using test::ProgramFixture;

// No event is processed in these tests, so 时钟1 never fires: they look at the
// timer itself, not at what a tick does.

void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

TEST(BatchButtonsTest, StartAndStopButtonsSetTheTimer) {
  ProgramFixture f;
  MainWindow& w = f.Window();
  EXPECT_FALSE(w.timer->isActive());

  Click(w.stopButton);  // stopping a stopped timer does nothing
  EXPECT_FALSE(w.timer->isActive());

  Click(w.startButton);
  EXPECT_TRUE(w.timer->isActive());
  EXPECT_EQ(w.timer->interval(), 1000);
  EXPECT_FALSE(w.timer->isSingleShot());

  Click(w.stopButton);
  EXPECT_FALSE(w.timer->isActive());
  Click(w.stopButton);
  EXPECT_FALSE(w.timer->isActive());

  Click(w.startButton);
  EXPECT_TRUE(w.timer->isActive());
  EXPECT_EQ(w.timer->interval(), 1000);
}

TEST(BatchButtonsTest, StartingAgainKeepsThePendingTick) {
  ProgramFixture f;
  MainWindow& w = f.Window();
  Click(w.startButton);
  // Let part of the period pass (no events run, so no tick can come) so that a
  // restart would show as a remaining time back at the full period.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const int before = w.timer->remainingTime();
  ASSERT_LT(before, 1000);
  Click(w.startButton);
  EXPECT_TRUE(w.timer->isActive());
  EXPECT_LE(w.timer->remainingTime(), before);
}

}  // namespace batch_buttons_test
}  // namespace dialer
