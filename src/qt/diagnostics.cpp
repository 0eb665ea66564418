#include "qt/diagnostics.h"

#include <QString>

namespace dialer {

// Warnings and above only by default: a user sees nothing of this unless they
// switch the debug lines on.
Q_LOGGING_CATEGORY(lcDialer, "batchdialer", QtWarningMsg)

void WriteDiagnostic(std::string_view utf8) {
  qCDebug(lcDialer).noquote() << QString::fromUtf8(utf8.data(),
                                                   static_cast<qsizetype>(utf8.size()));
}

}  // namespace dialer
