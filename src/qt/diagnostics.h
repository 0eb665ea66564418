// Lines for support, in the logging category "batchdialer". Off unless asked
// for: QT_LOGGING_RULES="batchdialer.debug=true".
#pragma once

#include <QLoggingCategory>

namespace dialer {

Q_DECLARE_LOGGING_CATEGORY(lcDialer)

}  // namespace dialer
