#include "dialing/batch_dialer_controller.h"

#include "app/main_window.h"

namespace dialer {

BatchDialerController::BatchDialerController(MainWindow& window) : QObject(&window), window_(window) {}

BatchDialerController::~BatchDialerController() = default;

}  // namespace dialer
