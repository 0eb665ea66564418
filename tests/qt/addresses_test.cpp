// The PC's own addresses: 编辑框_IP at start, 按钮2's box, and the host's lookup.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/text/fixed_texts.h"
#include "qt/local_addresses.h"
#include "qt_test_support.h"

namespace dialer {
namespace addresses_test {

using test::ProgramFixture;

// Each line of the address box begins with 13 spaces and ends in CRLF, as the expected text below
// is built.
const std::string kIndent(13, ' ');

// Replaces the host's address lookup with a fixed list, so results do not depend on the machine
// running the test.
QtProgramOptions LookingUp(TextList addresses) {
  QtProgramOptions options;
  options.localAddresses = [addresses] { return addresses; };
  return options;
}

TEST(AddressesTest, FirstAddressGoesIntoTheIpBoxAtStartAndTheButtonShowsAll) {
  ProgramFixture f(LookingUp({"192.168.1.20", "10.0.0.5"}));
  EXPECT_EQ(f.Window().addressEdit->text(), QString());
  // Building the window leaves the IP box empty; the created handler fills it with the first
  // address found and shows no box.
  f.program->RunCreatedHandler();
  EXPECT_EQ(f.Window().addressEdit->text(), QStringLiteral("192.168.1.20"));
  EXPECT_TRUE(f.boxes.shown.empty());

  QTest::mouseClick(f.Window().addressListButton, Qt::LeftButton);
  ASSERT_EQ(f.boxes.shown.size(), 1u);
  const auto& box = f.boxes.shown[0];
  EXPECT_EQ(box.text, kIndent + "192.168.1.20\r\n" + kIndent + "10.0.0.5\r\n");
  EXPECT_EQ(box.buttons, MessageButtons::OkCancel);
  EXPECT_EQ(box.title, texts::kAddressListTitle);
}

TEST(AddressesTest, NoAddressLeavesTheIpBoxEmptyInsteadOfEndingTheProgram) {
  ProgramFixture f(LookingUp({}));
  EXPECT_NO_THROW(f.program->RunCreatedHandler());  // a fatal error throws in these tests
  EXPECT_EQ(f.Window().addressEdit->text(), QString());
  QTest::mouseClick(f.Window().addressListButton, Qt::LeftButton);
  ASSERT_EQ(f.boxes.shown.size(), 1u);
  // No addresses give an empty text, not a lone indent or CRLF.
  EXPECT_EQ(f.boxes.shown[0].text, "");
}

// Each address the real lookup returns must parse as IPv4 and print back unchanged, i.e. in plain
// dotted form; an empty list passes.
TEST(LocalAddressListTest, DottedQuadsOfThisMachine) {
  for (const Text& text : LocalAddressList()) {
    QHostAddress address;
    ASSERT_TRUE(address.setAddress(QString::fromStdString(text))) << text;
    EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol) << text;
    EXPECT_EQ(address.toString().toStdString(), text);
  }
}

}  // namespace addresses_test
}  // namespace dialer
