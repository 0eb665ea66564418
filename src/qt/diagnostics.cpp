#include "qt/diagnostics.h"

namespace dialer {

// Warnings and above only by default: a user sees nothing of this unless they
// switch the debug lines on.
Q_LOGGING_CATEGORY(lcDialer, "batchdialer", QtWarningMsg)

}  // namespace dialer
