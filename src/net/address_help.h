// The PC's own IPv4 addresses at the window: 编辑框_IP at start, 按钮2's box.
#pragma once

#include <QObject>

namespace dialer {

class MainWindow;

class AddressHelp : public QObject {
  Q_OBJECT

 public:
  explicit AddressHelp(MainWindow& window);

  // The created handler's second step: the first address into 编辑框_IP.
  void FillIpEdit();

 private:
  MainWindow& window_;
};

}  // namespace dialer
