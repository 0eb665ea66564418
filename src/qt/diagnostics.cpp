#include "qt/diagnostics.h"

#include "qt/gbk_codec.h"

namespace dialer {

// Warnings and above only by default: a user sees nothing of this unless they
// switch the debug lines on.
Q_LOGGING_CATEGORY(lcDialer, "batchdialer", QtWarningMsg)

void WriteDiagnostic(std::string_view line) { qCDebug(lcDialer).noquote() << GbkToQString(line); }

}  // namespace dialer
