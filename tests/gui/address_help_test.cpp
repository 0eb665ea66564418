// The PC's own addresses: 编辑框_IP at start and 按钮2's box.
#include "net/address_help.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui_test_support.h"
#include "net/local_addresses.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

using test::WindowFixture;

// Each address line in the box starts with these 13 spaces, as the expected texts below show.
const std::string kIndent(13, ' ');

// A window whose address lookup answers with `addresses` and counts the calls.
struct AddressFixture : WindowFixture {
  // The lookup reads addresses only when it is called, so it must not run before this constructor
  // has finished; the tests call it only later, through RunCreatedHandler or a click.
  explicit AddressFixture(TextList initial)
      : WindowFixture(LookupOf(this)), addresses(std::move(initial)) {}

  static MainWindowServices LookupOf(AddressFixture* self) {
    MainWindowServices services;
    // Returns whatever addresses holds at call time, so a test can change it between lookups, and
    // each call raises the count.
    services.localAddresses = [self] {
      ++self->lookups;
      return self->addresses;
    };
    return services;
  }

  TextList addresses;
  int lookups = 0;
};

TEST(AddressHelpTest, FirstAddressGoesIntoTheIpBoxAtStart) {
  AddressFixture f({"192.168.1.20", "10.0.0.5"});
  f.window->RunCreatedHandler();
  EXPECT_EQ(f.window->ipEdit->text(), QStringLiteral("192.168.1.20"));
  EXPECT_TRUE(f.messages.shown.empty());
}

// With no address, the start leaves the box empty, and a click still shows one box whose text is
// empty.
TEST(AddressHelpTest, NoAddressLeavesTheIpBoxEmptyInsteadOfEndingTheProgram) {
  AddressFixture f({});
  EXPECT_NO_THROW(f.window->RunCreatedHandler());  // a fatal error throws in these tests
  EXPECT_EQ(f.window->ipEdit->text(), QString());
  QTest::mouseClick(f.window->button2, Qt::LeftButton);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, "");
}

TEST(AddressHelpTest, ButtonShowsEveryAddressOnItsOwnLine) {
  AddressFixture f({"192.168.1.20", "10.0.0.5"});
  f.window->RunCreatedHandler();
  QTest::mouseClick(f.window->button2, Qt::LeftButton);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  const auto& box = f.messages.shown[0];
  EXPECT_EQ(box.text, kIndent + "192.168.1.20\r\n" + kIndent + "10.0.0.5\r\n");
  EXPECT_EQ(box.buttons, kButtonsOkCancel);
  EXPECT_EQ(box.title, Text(texts::kAddressListTitle));
}

// The three lookups are one at start and one per click. The boxes show the new address, while the
// IP box keeps the address found at start.
TEST(AddressHelpTest, EveryClickLooksAgainAndTheIpBoxKeepsTheFirstFound) {
  AddressFixture f({"192.168.1.20"});
  f.window->RunCreatedHandler();
  f.addresses = {"172.16.0.9"};
  QTest::mouseClick(f.window->button2, Qt::LeftButton);
  QTest::mouseClick(f.window->button2, Qt::LeftButton);
  EXPECT_EQ(f.lookups, 3);
  ASSERT_EQ(f.messages.shown.size(), 2u);
  EXPECT_EQ(f.messages.shown[0].text, kIndent + "172.16.0.9\r\n");
  EXPECT_EQ(f.messages.shown[1].text, f.messages.shown[0].text);
  EXPECT_EQ(f.window->ipEdit->text(), QStringLiteral("192.168.1.20"));
}

TEST(AddressHelpTest, AtMostTenAddresses) {
  TextList twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back("10.0.0." + std::to_string(i));
  AddressFixture f(twelve);
  QTest::mouseClick(f.window->button2, Qt::LeftButton);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  const Text& text = f.messages.shown[0].text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
  EXPECT_NE(text.find("10.0.0.10\r\n"), std::string::npos);
  EXPECT_EQ(text.find("10.0.0.11"), std::string::npos);
}

// Uses the real machine's addresses, so on a machine with none the loop checks nothing. The
// toString comparison requires each text to be in canonical dotted form.
TEST(LocalAddressListTest, DottedQuadsOfThisMachineWithoutLoopback) {
  const TextList addresses = LocalAddressList();
  EXPECT_LE(addresses.size(), kMaxLocalAddresses);
  for (const Text& text : addresses) {
    QHostAddress address;
    ASSERT_TRUE(address.setAddress(QString::fromStdString(text))) << text;
    EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol) << text;
    EXPECT_FALSE(address.isLoopback()) << text;
    EXPECT_EQ(address.toString().toStdString(), text);
  }
}

}  // namespace
}  // namespace dialer
