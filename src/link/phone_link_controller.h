// The phone link at the window: the server 服务器1, its two connection
// handlers, the status label and the test dial 按钮1.
#pragma once

#include <QObject>
#include <string_view>

#include "core/link/phone_status_tracker.h"

namespace dialer {

class MainWindow;
class PhoneLinkServer;

class PhoneLinkController : public QObject {
  Q_OBJECT

 public:
  explicit PhoneLinkController(MainWindow& window);
  ~PhoneLinkController() override;

  // Sends the dial command for the number to phoneClient; false when it could
  // not be handed to a connected phone.
  bool SendDial(std::string_view number);

  // Call ends seen so far (in call, then hung up).
  long long CallEnds() const;

  // The port the server listens on; 0 when it could not listen.
  quint16 ServerPort() const;

  PhoneLinkServer& Server() { return *server_; }

 private:
  void OnClientEntered();
  void OnClientLeft();
  void OnDataArrived();
  void OnTestDialClicked();

  MainWindow& window_;
  PhoneLinkServer* server_ = nullptr;
  PhoneStatusTracker tracker_;
};

}  // namespace dialer
