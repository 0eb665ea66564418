#pragma once

#include <QIcon>

namespace dialer {

// The program's own icon: a list with a handset.
QIcon AppIcon();

}  // namespace dialer
