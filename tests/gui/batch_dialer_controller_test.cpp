#include "dialing/batch_dialer_controller.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "gui_test_support.h"

namespace dialer {
namespace {

using test::WindowFixture;

// No event is processed in these tests, so 时钟1 never fires: they look at the
// timer itself, not at what a tick does.

void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

TEST(BatchDialerControllerTest, StartAndStopButtonsSetTheTimer) {
  WindowFixture f;
  MainWindow& w = *f.window;
  BatchDialerController& dialer = w.Dialer();
  EXPECT_EQ(dialer.Period(), 0);

  Click(w.button5);  // stopping a stopped timer does nothing
  EXPECT_FALSE(w.timer->isActive());

  Click(w.button4);
  EXPECT_TRUE(w.timer->isActive());
  EXPECT_EQ(w.timer->interval(), 1000);
  EXPECT_EQ(dialer.Period(), 1000);
  EXPECT_FALSE(w.timer->isSingleShot());

  Click(w.button5);
  EXPECT_FALSE(w.timer->isActive());
  EXPECT_EQ(dialer.Period(), 0);
  Click(w.button5);
  EXPECT_FALSE(w.timer->isActive());

  Click(w.button4);
  EXPECT_EQ(dialer.Period(), 1000);
}

TEST(BatchDialerControllerTest, StartingAgainKeepsThePendingTick) {
  WindowFixture f;
  MainWindow& w = *f.window;
  Click(w.button4);
  // Let part of the period pass (no events run, so no tick can come) so that a
  // restart would show as a remaining time back at the full period.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const int before = w.timer->remainingTime();
  ASSERT_LT(before, 1000);
  Click(w.button4);
  EXPECT_TRUE(w.timer->isActive());
  EXPECT_LE(w.timer->remainingTime(), before);
  w.Dialer().SetPeriod(1000);
  EXPECT_LE(w.timer->remainingTime(), before);
}

TEST(BatchDialerControllerTest, ButtonsLeaveTheBatchStateAlone) {
  WindowFixture f;
  MainWindow& w = *f.window;
  f.state.batchStarted = 1;
  f.state.rowCursor = 2;
  Click(w.button4);
  Click(w.button5);
  Click(w.button4);
  Click(w.button4);
  Click(w.button5);
  EXPECT_EQ(f.state.batchStarted, 1);
  EXPECT_EQ(f.state.rowCursor, 2);
  EXPECT_FALSE(w.Dialer().Core().DialOwed(f.state));
}

}  // namespace
}  // namespace dialer
