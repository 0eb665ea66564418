// The phone link at the window: the server 服务器1, its two connection
// handlers, the status label and the test dial 按钮1.
#pragma once

#include <QObject>
#include <string_view>

namespace dialer {

class MainWindow;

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

 private:
  MainWindow& window_;
};

}  // namespace dialer
