/*
 * Ties the window's 时钟1 and its buttons to a BatchDialer. 按钮4 starts ticking once a second, 按钮5
 * stops it, and each timeout calls Tick. Tick hands the dialer the window's state, the link's
 * call-end count and the number list, with a sender that goes through the link's SendDial.
 */
#include "dialing/batch_dialer_controller.h"

#include <QPushButton>
#include <QTimer>

#include "app/main_window.h"
#include "link/phone_link_controller.h"
#include "numbers/number_list_controller.h"

namespace dialer {

BatchDialerController::BatchDialerController(MainWindow& window)
    : QObject(&window), window_(window) {
  connect(window_.button4, &QPushButton::clicked, this, [this] { SetPeriod(kTickPeriodMs); });
  connect(window_.button5, &QPushButton::clicked, this, [this] { SetPeriod(0); });
  connect(window_.timer, &QTimer::timeout, this, &BatchDialerController::Tick);
}

// Stopping the timer here means no timeout reaches Tick once the dialer is being destroyed.
BatchDialerController::~BatchDialerController() { window_.timer->stop(); }

int BatchDialerController::Period() const {
  // A stopped timer keeps its last interval, so that interval is not reported.
  return window_.timer->isActive() ? window_.timer->interval() : 0;
}

void BatchDialerController::SetPeriod(int milliseconds) {
  // A negative period is treated as a stop.
  if (milliseconds < 0) milliseconds = 0;
  // QTimer restarts on any start() or setInterval(), which would shift the
  // rhythm of a batch already running.
  if (milliseconds == Period()) return;
  if (milliseconds == 0) {
    window_.timer->stop();
  } else {
    window_.timer->start(milliseconds);
  }
}

void BatchDialerController::Tick() {
  PhoneLinkController& link = window_.Link();
  dialer_.Tick(window_.State(), link.CallEnds(), window_.Numbers().List(),
               [&link](std::string_view number) { return link.SendDial(number); });
}

}  // namespace dialer
