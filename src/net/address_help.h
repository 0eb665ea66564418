// The PC's own IPv4 addresses at the window: 编辑框_IP at start, 按钮2's box.
#pragma once

#include <QObject>

#include "core/text/text.h"

namespace dialer {

class MainWindow;

class AddressHelp : public QObject {
  Q_OBJECT

 public:
  explicit AddressHelp(MainWindow& window);

  // The created handler's second step: the first address into 编辑框_IP, or
  // nothing when the PC has none.
  void FillIpEdit();

  // 按钮2: every address in a box, one per line.
  void ShowAddressList();

 private:
  // The window's address lookup when it has one, else the system's; at most ten.
  TextList Addresses() const;

  MainWindow& window_;
};

// The box text: 13 spaces, the address and CR LF, for each address.
Text AddressListText(const TextList& addresses);

}  // namespace dialer
