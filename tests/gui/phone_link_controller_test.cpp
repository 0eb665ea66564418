/*
 * Runs PhoneLinkController inside a real window against TestPhone clients on loopback, with boxes
 * recorded instead of shown. Connects, reads and disconnects arrive only through the event loop,
 * so every check first spins it with WaitFor on the recorded boxes, the label or the snapshots.
 * Only the latest phone receives dials, while reports from any connected phone move the label and
 * the before and after snapshots in ProgramState. A disconnect records a box but leaves
 * phoneClient at the old address. A port already taken leaves the link at port 0 with no boxes at
 * all.
 */
#include "link/phone_link_controller.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <algorithm>
#include <memory>

#include "app/gbk_codec.h"
#include "gui_test_support.h"
#include "phone_link_test_phone.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

using test::TestPhone;
using test::WaitFor;
using test::WindowFixture;

QString LabelText(WindowFixture& f) { return f.window->label3->text(); }

// Boxes only accumulate, so waiting for at least count waits for the count-th box, e.g. 2 after
// one connect and one disconnect.
bool WaitShown(WindowFixture& f, std::size_t count) {
  return WaitFor([&] { return f.messages.shown.size() >= count; });
}

TEST(PhoneLinkControllerTest, ConnectAndLeaveShowBoxesAndKeepPhoneClient) {
  WindowFixture f;
  PhoneLinkController& link = f.window->Link();
  ASSERT_NE(link.ServerPort(), 0);
  EXPECT_FALSE(link.SendDial("1"));  // no phone yet

  auto phone = std::make_unique<TestPhone>(link.ServerPort());
  ASSERT_TRUE(WaitShown(f, 1));
  const Text client = phone->ClientAddress();
  EXPECT_EQ(f.state.phoneClient, client);
  EXPECT_EQ(f.messages.shown[0].text, texts::kPhoneConnected);
  EXPECT_EQ(f.messages.shown[0].buttons, kButtonsOk);
  EXPECT_FALSE(f.messages.shown[0].title.has_value());

  EXPECT_TRUE(link.SendDial("123"));
  // 8 bytes are the 5 command prefix bytes plus the 3 digits of "123".
  ASSERT_TRUE(phone->WaitReceived(8));
  EXPECT_EQ(phone->Received(),
            "\xB2\xA6\xBA\xC5\x3B"
            "123");

  phone->Disconnect();
  ASSERT_TRUE(WaitShown(f, 2));
  EXPECT_EQ(f.messages.shown[1].text, texts::kPhoneDisconnected);
  EXPECT_EQ(f.messages.shown[1].buttons, kButtonsOk);
  EXPECT_FALSE(f.messages.shown[1].title.has_value());
  // phoneClient keeps the departed phone's address; only SendDial returning false shows that the
  // phone is gone.
  EXPECT_EQ(f.state.phoneClient, client);
  EXPECT_FALSE(link.SendDial("123"));

  // The phone comes back on another port: a new client address.
  TestPhone again(link.ServerPort());
  ASSERT_TRUE(WaitShown(f, 3));
  EXPECT_EQ(f.messages.shown[2].text, texts::kPhoneConnected);
  EXPECT_EQ(f.state.phoneClient, again.ClientAddress());
  EXPECT_NE(f.state.phoneClient, client);
  EXPECT_TRUE(link.SendDial("4"));
}

TEST(PhoneLinkControllerTest, TwoPhonesSendsGoToTheLatestOnly) {
  WindowFixture f;
  PhoneLinkController& link = f.window->Link();
  TestPhone first(link.ServerPort());
  ASSERT_TRUE(WaitShown(f, 1));
  auto second = std::make_unique<TestPhone>(link.ServerPort());
  ASSERT_TRUE(WaitShown(f, 2));
  EXPECT_EQ(f.state.phoneClient, second->ClientAddress());

  ASSERT_TRUE(link.SendDial("7"));
  // 6 bytes are the same 5-byte prefix plus the digit 7.
  ASSERT_TRUE(second->WaitReceived(6));
  // Reports from any phone count, not only from phoneClient.
  first.Send("ZZTH;");
  ASSERT_TRUE(WaitFor([&] { return LabelText(f) == GbkToQString(texts::kStatusInCall); }));
  // The first phone is no longer phoneClient, so it received nothing of the dial.
  EXPECT_EQ(first.Received(), "");

  second->Disconnect();
  ASSERT_TRUE(WaitShown(f, 3));
  EXPECT_FALSE(link.SendDial("8"));  // though the first phone is still there
  EXPECT_EQ(first.Socket().state(), QAbstractSocket::ConnectedState);
}

TEST(PhoneLinkControllerTest, ReportsMoveTheLabelAndSnapshots) {
  WindowFixture f;
  PhoneLinkController& link = f.window->Link();
  TestPhone phone(link.ServerPort());
  ASSERT_TRUE(WaitShown(f, 1));

  // Joined in one write: both reports apply, the call end is counted.
  phone.Send("BCDH;ZZTH;DHGD;");
  // All three codes come in one read: the label ends on the last, statusBefore holds the one
  // before it, and CallEnds counts the hang-up once.
  ASSERT_TRUE(WaitFor([&] { return link.CallEnds() == 1; }));
  EXPECT_EQ(LabelText(f), GbkToQString(texts::kStatusHungUp));
  EXPECT_EQ(f.state.statusBefore, texts::kStatusInCall);
  EXPECT_EQ(f.state.statusAfter, texts::kStatusHungUp);

  // A code without its closing ";" still applies, as the wait on statusAfter shows.
  phone.Send("DHDJ");
  ASSERT_TRUE(WaitFor([&] { return f.state.statusAfter == texts::kStatusIncoming; }));
  EXPECT_EQ(f.state.statusBefore, texts::kStatusHungUp);

  // A zero byte first is a read we do not recognise: nothing fatal, the label
  // stays and both snapshots take it.
  phone.Send(std::string("\0ZZTH;", 6));
  ASSERT_TRUE(WaitFor([&] { return f.state.statusBefore == texts::kStatusIncoming; }));
  EXPECT_EQ(f.state.statusAfter, texts::kStatusIncoming);
  EXPECT_EQ(LabelText(f), GbkToQString(texts::kStatusIncoming));
  EXPECT_EQ(link.CallEnds(), 1);
  // An unrecognised read must not leave the window disabled.
  EXPECT_TRUE(f.window->isEnabled());
}

TEST(PhoneLinkControllerTest, EventsKeepComingWhileABoxIsOpen) {
  WindowFixture f;
  PhoneLinkController& link = f.window->Link();
  auto first = std::make_unique<TestPhone>(link.ServerPort());
  std::unique_ptr<TestPhone> second;
  int depth = 0;
  int deepest = 0;
  QString labelWhileOpen;
  // onShow runs inside ShowMessage, standing for the open box. Its nested WaitFor spins events
  // there, so the second phone's connect re-enters ShowMessage and depth reaches 2.
  f.messages.onShow = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (f.messages.shown.size() == 1) {
      // The "connected" box of the first phone is still open.
      first->Send("ZZTH;");
      WaitFor([&] { return LabelText(f) == GbkToQString(texts::kStatusInCall); });
      labelWhileOpen = LabelText(f);
      second = std::make_unique<TestPhone>(link.ServerPort());
      WaitFor([&] { return f.messages.shown.size() == 2; });
    }
    --depth;
  };
  ASSERT_TRUE(WaitShown(f, 2));
  EXPECT_EQ(labelWhileOpen, GbkToQString(texts::kStatusInCall));
  EXPECT_EQ(deepest, 2);  // the second box on top of the first
  EXPECT_EQ(f.state.phoneClient, second->ClientAddress());
}

TEST(PhoneLinkControllerTest, ClosingTheWindowClosesPhonesWithoutABox) {
  WindowFixture f;
  TestPhone phone(f.window->Link().ServerPort());
  ASSERT_TRUE(WaitShown(f, 1));
  // Destroying the window must close the phone's socket without recording a disconnect box, so
  // shown stays at 1.
  f.window.reset();
  EXPECT_TRUE(phone.WaitDisconnected());
  EXPECT_EQ(f.messages.shown.size(), 1u);
}

TEST(PhoneLinkControllerTest, PortAlreadyTakenLeavesTheWindowWorkingSilently) {
  QTcpServer other;
  // Port 0 lets the system pick a free port, which the fixture is then told to use while it is
  // still taken.
  ASSERT_TRUE(other.listen(QHostAddress::AnyIPv4, 0));
  MainWindowServices services;
  services.port = other.serverPort();
  WindowFixture f(std::move(services));
  // Listening failed, so ServerPort reports 0 rather than the requested port.
  EXPECT_EQ(f.window->Link().ServerPort(), 0);

  TestPhone phone(other.serverPort());
  // The phone reaches the other server, not the window.
  ASSERT_TRUE(WaitFor([&] { return other.hasPendingConnections(); }));
  // With no phone linked, the click must neither dial nor record a box.
  QTest::mouseClick(f.window->button1, Qt::LeftButton);
  EXPECT_FALSE(f.window->Link().SendDial("1"));
  EXPECT_TRUE(f.messages.shown.empty());
  EXPECT_TRUE(f.state.phoneClient.empty());
}

}  // namespace
}  // namespace dialer
