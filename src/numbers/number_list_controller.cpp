/*
 * Builds the number list controller as a QObject child of the window, which then owns it; the
 * controller keeps a reference to that window.
 */
#include "numbers/number_list_controller.h"

#include <stdexcept>

#include "app/main_window.h"
#include "numbers/number_list.h"

namespace dialer {

NumberListController::NumberListController(MainWindow& window) : QObject(&window), window_(window) {}

NumberListController::~NumberListController() = default;

void NumberListController::RegisterDropTarget() {}

NumberList& NumberListController::List() { throw std::logic_error("number list not built yet"); }

int NumberListController::SelectedRow() const { return -1; }

}  // namespace dialer
