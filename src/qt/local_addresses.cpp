/*
 * Lists the IPv4 addresses of interfaces that are both up and running, as dotted-quad text, in the
 * order Qt reports the interfaces and then each interface's entries.
 */
#include "qt/local_addresses.h"

#include <QNetworkInterface>

namespace dialer {

TextList LocalAddressList() {
  TextList addresses;
  const QNetworkInterface::InterfaceFlags wanted =
      QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    const QNetworkInterface::InterfaceFlags flags = interface.flags();
    // Both flags must be set: an interface that is up but not running is skipped.
    if ((flags & wanted) != wanted) continue;
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
      const QHostAddress address = entry.ip();
      if (address.protocol() != QAbstractSocket::IPv4Protocol) continue;
      addresses.push_back(address.toString().toStdString());
    }
  }
  return addresses;
}

}  // namespace dialer
