// The batch dialer at the window: 时钟1 and the buttons 按钮4 and 按钮5.
#pragma once

#include <QObject>

#include "core/dialing/batch_dialer.h"

namespace dialer {

class MainWindow;

class BatchDialerController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTickPeriodMs = 1000;

  explicit BatchDialerController(MainWindow& window);
  ~BatchDialerController() override;

  // 时钟1's period in milliseconds; 0 while it is stopped.
  int Period() const;
  // A positive period that differs from the current one (re)starts the ticks,
  // the first one period later; the current period changes nothing; 0 stops.
  void SetPeriod(int milliseconds);

  // One tick of 时钟1.
  void Tick();

  const BatchDialer& Core() const { return dialer_; }

 private:
  MainWindow& window_;
  BatchDialer dialer_;
};

}  // namespace dialer
