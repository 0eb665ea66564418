// The batch dialer at the window: 时钟1 and the buttons 按钮4 and 按钮5.
#pragma once

#include <QObject>

namespace dialer {

class MainWindow;

class BatchDialerController : public QObject {
  Q_OBJECT

 public:
  explicit BatchDialerController(MainWindow& window);
  ~BatchDialerController() override;

 private:
  MainWindow& window_;
};

}  // namespace dialer
