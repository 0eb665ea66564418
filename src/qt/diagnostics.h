// Lines for support, in the logging category "batchdialer". Off unless asked
// for: QT_LOGGING_RULES="batchdialer.debug=true".
#pragma once

#include <QLoggingCategory>
#include <string_view>

namespace dialer {

Q_DECLARE_LOGGING_CATEGORY(lcDialer)

// A line of UTF-8 text, as every diagnostic is.
void WriteDiagnostic(std::string_view utf8);

}  // namespace dialer
