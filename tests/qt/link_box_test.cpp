// The box that tells of phones connecting and leaving, with real boxes: one
// box at a time, always telling the latest news, however fast it comes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "core/link/message_codec.h"
#include "core/text/fixed_texts.h"
#include "phone_link_test_phone.h"
#include "qt/gbk_codec.h"
#include "qt/message_boxes.h"
#include "qt_test_support.h"

namespace dialer {
namespace link_box_test {

using namespace std::chrono_literals;
using test::ProgramFixture;
using test::TestPhone;
using test::WaitFor;

std::vector<QMessageBox*> MessageBoxesShown() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
      boxes.push_back(box);
  return boxes;
}

// The one box's text; empty unless exactly one is shown.
QString OnlyBoxText() {
  const std::vector<QMessageBox*> boxes = MessageBoxesShown();
  return boxes.size() == 1 ? boxes.front()->text() : QString();
}

TEST(LinkBoxTest, ConnectCloseStormLeavesOneBoxTellingTheLatestEvent) {
  constexpr int kCycles = 300;
  MessageBoxes boxes;
  QtProgramOptions options;
  options.boxes = &boxes;
  ProgramFixture f(std::move(options));
  auto Connections = [&f] { return f.Core().OpenConnections().size(); };

  // The first phone's box opens and everything below happens while it is open,
  // driven from a timer, since the test's own code sits under the box.
  int mostShown = 0;
  int cyclesDone = 0;
  QString afterClose;
  QString afterConnect;
  std::unique_ptr<TestPhone> last;
  bool stormDone = false;
  QTimer storm;
  storm.setInterval(5);
  QObject::connect(&storm, &QTimer::timeout, &storm, [&] {
    if (boxes.OpenCount() == 0) return;
    storm.stop();
    for (; cyclesDone < kCycles; ++cyclesDone) {
      TestPhone phone(f.Port());
      if (!WaitFor([&] { return Connections() == 2; })) break;
      phone.Disconnect();
      if (!WaitFor([&] { return Connections() == 1; })) break;
      mostShown = std::max(mostShown, static_cast<int>(MessageBoxesShown().size()));
    }
    afterClose = OnlyBoxText();
    last = std::make_unique<TestPhone>(f.Port());
    WaitFor([&] { return Connections() == 2; });
    mostShown = std::max(mostShown, static_cast<int>(MessageBoxesShown().size()));
    afterConnect = OnlyBoxText();
    for (QMessageBox* box : MessageBoxesShown()) box->button(QMessageBox::Ok)->click();
    stormDone = true;
  });
  const auto start = std::chrono::steady_clock::now();
  storm.start();
  auto first = std::make_unique<TestPhone>(f.Port());
  ASSERT_TRUE(WaitFor([&] { return stormDone && boxes.OpenCount() == 0; }, 100s));
  std::printf(
      "link box storm: %d connect/close cycles under one box in %.1f s, %d box(es) shown at most\n",
      cyclesDone, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
      mostShown);

  EXPECT_EQ(cyclesDone, kCycles);
  EXPECT_EQ(mostShown, 1);
  EXPECT_EQ(afterClose, GbkToQString(texts::kPhoneDisconnected));
  EXPECT_EQ(afterConnect, GbkToQString(texts::kPhoneConnected));
  EXPECT_TRUE(MessageBoxesShown().empty());

  // The program is alive: the newest phone takes a dial and its report shows.
  f.Window().numberEdit->setText(QStringLiteral("10086"));
  QTest::mouseClick(f.Window().testDialButton, Qt::LeftButton);
  ASSERT_TRUE(last->WaitReceived(DialCommand("10086").size()));
  EXPECT_EQ(last->Received(), DialCommand("10086"));
  last->Send("BCDH;");
  EXPECT_TRUE(WaitFor(
      [&] { return f.Window().statusLabel->text() == GbkToQString(texts::kStatusOutgoing); }));
  EXPECT_EQ(first->Received(), "");
}

}  // namespace link_box_test
}  // namespace dialer
