// 按钮1 sends the dial command for whatever 编辑框_号码 holds.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "phone_link_test_phone.h"
#include "qt_test_support.h"

namespace dialer {
namespace test_dial_test {

using test::Gbk;
using test::ProgramFixture;
using test::TestPhone;
using test::WaitFor;

const std::string kPrefix = "\xB2\xA6\xBA\xC5\x3B";  // 拨号;

// A program with one phone connected. The constructor waits for the "connected" box, so the phone
// client is set before any test dials.
struct ConnectedWindow {
  ConnectedWindow() : phone(f.Port()) {
    WaitFor([this] { return f.boxes.shown.size() == 1; });
  }
  void TypeAndClick(const char* typed) {
    // keyClicks appends to what the box already holds, so the box is cleared first.
    f.Window().numberEdit->clear();
    QTest::keyClicks(f.Window().numberEdit, typed);
    QTest::mouseClick(f.Window().testDialButton, Qt::LeftButton);
  }
  // Text that cannot be typed key by key here (pasted, or from an input method).
  void PasteAndClick(const char* utf8) {
    f.Window().numberEdit->setText(QString::fromUtf8(utf8));
    QTest::mouseClick(f.Window().testDialButton, Qt::LeftButton);
  }
  // f must stay declared before phone, because phone's initializer reads f.Port().
  ProgramFixture f;
  TestPhone phone;
};

TEST(TestDialTest, EachClickSendsExactlyTheTypedNumber) {
  ConnectedWindow w;
  ASSERT_EQ(w.f.Core().PhoneClient(), w.phone.ClientAddress());
  w.TypeAndClick("13800138000");
  // 16 bytes is the 5-byte prefix plus the 11 digits.
  ASSERT_TRUE(w.phone.WaitReceived(16));
  EXPECT_EQ(w.phone.Received(), kPrefix + "13800138000");
  // Clicking again without typing sends the same number a second time, 32 bytes in all.
  QTest::mouseClick(w.f.Window().testDialButton, Qt::LeftButton);
  ASSERT_TRUE(w.phone.WaitReceived(32));
  EXPECT_EQ(w.phone.Received(), kPrefix + "13800138000" + kPrefix + "13800138000");
}

TEST(TestDialTest, NothingIsCheckedOrTrimmed) {
  struct Case {
    const char* typed;
    std::string sent;
  };
  const Case cases[] = {
      {"", kPrefix},
      {" 12 ab;", kPrefix + " 12 ab;"},
      {"拨1", kPrefix + Gbk("拨1")},
  };
  ConnectedWindow w;
  std::string expected;
  for (const Case& c : cases) {
    w.PasteAndClick(c.typed);
    expected += c.sent;
    // Waiting for the running total makes each click's bytes arrive before the next click.
    ASSERT_TRUE(w.phone.WaitReceived(expected.size())) << c.typed;
  }
  EXPECT_EQ(w.phone.Received(), expected);
}

TEST(TestDialTest, NumberBytesGoOutUnchangedEvenWhenNotGbk) {
  ConnectedWindow w;
  // These four bytes are not valid GBK and include a zero. Handling the event directly bypasses
  // the line edit, and the 9 bytes awaited are the prefix plus these four.
  const std::string number("\x80\xFF\x00\x81", 4);
  w.f.Core().Handle(events::TestDialClicked{number});
  ASSERT_TRUE(w.phone.WaitReceived(9));
  EXPECT_EQ(w.phone.Received(), kPrefix + number);
}

// With no phone connected, the click shows no box and sets no client.
TEST(TestDialTest, WithoutAPhoneTheClickDoesNothing) {
  ProgramFixture f;
  QTest::keyClicks(f.Window().numberEdit, "123");
  QTest::mouseClick(f.Window().testDialButton, Qt::LeftButton);
  EXPECT_TRUE(f.boxes.shown.empty());
  EXPECT_TRUE(f.Core().PhoneClient().empty());
}

}  // namespace test_dial_test
}  // namespace dialer
