/*
 * Finds the PC's own addresses and shows them twice: the first one goes into the IP edit, and all
 * of them go into a message box that 按钮2 opens. The list comes from the window's lookup when one
 * is set, else from the system, and is cut to kMaxLocalAddresses.
 */
#include "net/address_help.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/gbk_codec.h"
#include "app/main_window.h"
#include "net/local_addresses.h"
#include "core/text/fixed_texts.h"

namespace dialer {

AddressHelp::AddressHelp(MainWindow& window) : QObject(&window), window_(window) {
  connect(window_.button2, &QPushButton::clicked, this, &AddressHelp::ShowAddressList);
}

TextList AddressHelp::Addresses() const {
  const auto& lookup = window_.Services().localAddresses;
  TextList addresses = lookup ? lookup() : LocalAddressList();
  // Only the first entries are kept, so the box keeps the lookup's order and the edit still gets
  // its first address.
  if (addresses.size() > kMaxLocalAddresses) addresses.resize(kMaxLocalAddresses);
  return addresses;
}

void AddressHelp::FillIpEdit() {
  const TextList addresses = Addresses();
  // A PC without an address still gets its window, with the box left empty.
  window_.ipEdit->setText(addresses.empty() ? QString() : GbkToQString(addresses.front()));
}

void AddressHelp::ShowAddressList() {
  window_.Messages().ShowMessage(AddressListText(Addresses()), kButtonsOkCancel,
                                 Text(texts::kAddressListTitle));
}

Text AddressListText(const TextList& addresses) {
  constexpr std::string_view kIndent = "             ";  // 13 spaces
  Text text;
  // For addresses A and B the text is 13 spaces, A, CR LF, 13 spaces, B, CR LF; an empty list
  // gives empty text.
  for (const Text& address : addresses) text = ConcatText({text, kIndent, address, "\r\n"});
  return text;
}

}  // namespace dialer
