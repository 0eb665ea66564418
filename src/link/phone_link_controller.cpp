#include "link/phone_link_controller.h"

#include "app/main_window.h"

namespace dialer {

PhoneLinkController::PhoneLinkController(MainWindow& window) : QObject(&window), window_(window) {}

PhoneLinkController::~PhoneLinkController() = default;

bool PhoneLinkController::SendDial(std::string_view) { return false; }

long long PhoneLinkController::CallEnds() const { return 0; }

}  // namespace dialer
