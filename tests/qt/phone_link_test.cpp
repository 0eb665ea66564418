// The phone link through the program: boxes for phones coming and going, the
// status label, and where dial commands go.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <memory>

#include "core/link/message_codec.h"
#include "core/text/fixed_texts.h"
#include "phone_link_test_phone.h"
#include "qt/gbk_codec.h"
#include "qt_test_support.h"

namespace dialer {
namespace phone_link_test {

using test::ProgramFixture;
using test::TestPhone;
using test::WaitFor;

QString Shown(std::string_view gbk) { return GbkToQString(gbk); }

bool WaitShown(ProgramFixture& f, std::size_t count) {
  return WaitFor([&] { return f.boxes.shown.size() >= count; });
}

// Types the number into 编辑框_号码 and presses 按钮1.
void TestDial(ProgramFixture& f, const char* number) {
  f.Window().numberEdit->setText(QString::fromUtf8(number));
  QTest::mouseClick(f.Window().testDialButton, Qt::LeftButton);
}

TEST(PhoneLinkTest, ConnectAndLeaveShowBoxesAndDialsFollowThePhone) {
  ProgramFixture f;
  ASSERT_NE(f.Port(), 0);

  auto phone = std::make_unique<TestPhone>(f.Port());
  ASSERT_TRUE(WaitShown(f, 1));
  EXPECT_EQ(f.boxes.shown[0].text, texts::kPhoneConnected);
  EXPECT_EQ(f.boxes.shown[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(f.boxes.shown[0].title, texts::kDefaultMessageTitle);
  EXPECT_EQ(f.Core().PhoneClient(), phone->ClientAddress());

  TestDial(f, "123");
  ASSERT_TRUE(phone->WaitReceived(8));
  EXPECT_EQ(phone->Received(), DialCommand("123"));

  phone->Disconnect();
  ASSERT_TRUE(WaitShown(f, 2));
  EXPECT_EQ(f.boxes.shown[1].text, texts::kPhoneDisconnected);
  EXPECT_EQ(f.boxes.shown[1].buttons, MessageButtons::Ok);
  EXPECT_EQ(f.boxes.shown[1].title, texts::kDefaultMessageTitle);

  // The phone comes back on another port: a new client address, and the
  // dials go to it.
  TestPhone again(f.Port());
  ASSERT_TRUE(WaitShown(f, 3));
  EXPECT_EQ(f.boxes.shown[2].text, texts::kPhoneConnected);
  EXPECT_EQ(f.Core().PhoneClient(), again.ClientAddress());
  EXPECT_NE(again.ClientAddress(), phone->ClientAddress());
  TestDial(f, "4");
  ASSERT_TRUE(again.WaitReceived(6));
  EXPECT_EQ(again.Received(), DialCommand("4"));
}

TEST(PhoneLinkTest, WhenTheNewestOfTwoClosesDialsReachTheOlderOne) {
  ProgramFixture f;
  TestPhone older(f.Port());
  ASSERT_TRUE(WaitShown(f, 1));
  auto newer = std::make_unique<TestPhone>(f.Port());
  ASSERT_TRUE(WaitShown(f, 2));

  TestDial(f, "7");
  ASSERT_TRUE(newer->WaitReceived(6));
  EXPECT_EQ(newer->Received(), DialCommand("7"));
  // Reports from any connection count, not only from the newest.
  older.Send("ZZTH;");
  ASSERT_TRUE(
      WaitFor([&] { return f.Window().statusLabel->text() == Shown(texts::kStatusInCall); }));
  EXPECT_EQ(older.Received(), "");

  newer->Disconnect();
  ASSERT_TRUE(WaitShown(f, 3));
  EXPECT_EQ(f.boxes.shown[2].text, texts::kPhoneDisconnected);
  TestDial(f, "8");
  ASSERT_TRUE(older.WaitReceived(6));
  EXPECT_EQ(older.Received(), DialCommand("8"));
  EXPECT_EQ(older.Socket().state(), QAbstractSocket::ConnectedState);
}

TEST(PhoneLinkTest, ReportsMoveTheStatusLabel) {
  ProgramFixture f;
  TestPhone phone(f.Port());
  ASSERT_TRUE(WaitShown(f, 1));
  EXPECT_EQ(f.Window().statusLabel->text(), Shown(texts::kStatusUnknown));

  // Joined in one write: each report applies in turn.
  phone.Send("BCDH;ZZTH;DHGD;");
  ASSERT_TRUE(WaitFor([&] { return f.Core().CallEnds() == 1; }));
  EXPECT_EQ(f.Window().statusLabel->text(), Shown(texts::kStatusHungUp));

  phone.Send("DHDJ;");
  ASSERT_TRUE(
      WaitFor([&] { return f.Window().statusLabel->text() == Shown(texts::kStatusIncoming); }));

  // A zero byte first is a read no report is found in: nothing fatal, the
  // label stays.
  phone.Send(std::string("\0ZZTH;", 6));
  ASSERT_TRUE(WaitFor([&] { return f.Core().StatusBefore() == texts::kStatusIncoming; }));
  EXPECT_EQ(f.Window().statusLabel->text(), Shown(texts::kStatusIncoming));
  EXPECT_TRUE(f.Window().isEnabled());
}

TEST(PhoneLinkTest, EventsKeepComingWhileTheBoxIsOpen) {
  ProgramFixture f;
  auto first = std::make_unique<TestPhone>(f.Port());
  std::unique_ptr<TestPhone> second;
  QString labelWhileOpen;
  f.boxes.onShow = [&] {
    if (f.boxes.shown.size() != 1) return;
    // The "connected" box of the first phone is still open.
    first->Send("ZZTH;");
    WaitFor([&] { return f.Window().statusLabel->text() == Shown(texts::kStatusInCall); });
    labelWhileOpen = f.Window().statusLabel->text();
    second = std::make_unique<TestPhone>(f.Port());
    WaitFor([&] { return f.Server().ConnectionCount() == 2; });
  };
  ASSERT_TRUE(WaitShown(f, 1));
  ASSERT_TRUE(WaitFor([&] { return second != nullptr; }));
  EXPECT_EQ(labelWhileOpen, Shown(texts::kStatusInCall));
  // The second phone's news went into the open box instead of a box on top.
  EXPECT_EQ(f.boxes.shown.size(), 1u);
  EXPECT_EQ(f.boxes.changed, std::vector<Text>{Text(texts::kPhoneConnected)});
  EXPECT_EQ(f.Core().PhoneClient(), second->ClientAddress());
}

TEST(PhoneLinkTest, EndingTheProgramClosesPhonesWithoutABox) {
  ProgramFixture f;
  TestPhone phone(f.Port());
  ASSERT_TRUE(WaitShown(f, 1));
  f.program.reset();
  EXPECT_TRUE(phone.WaitDisconnected());
  EXPECT_EQ(f.boxes.shown.size(), 1u);
}

TEST(PhoneLinkTest, PortAlreadyTakenLeavesTheWindowWorkingSilently) {
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::AnyIPv4, 0));
  QtProgramOptions options;
  options.port = other.serverPort();
  ProgramFixture f(std::move(options));
  EXPECT_EQ(f.Port(), 0);

  TestPhone phone(other.serverPort());
  ASSERT_TRUE(WaitFor([&] { return other.hasPendingConnections(); }));
  TestDial(f, "1");
  EXPECT_TRUE(f.boxes.shown.empty());
  EXPECT_TRUE(f.Core().PhoneClient().empty());
}

}  // namespace phone_link_test
}  // namespace dialer
