#include "net/address_help.h"

#include "app/main_window.h"

namespace dialer {

AddressHelp::AddressHelp(MainWindow& window) : QObject(&window), window_(window) {}

void AddressHelp::FillIpEdit() {}

}  // namespace dialer
