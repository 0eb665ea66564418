#include "qt/app_icon.h"

// The resource lives in the static Qt layer; make sure it is linked in.
static void InitResources() { Q_INIT_RESOURCE(resources); }

namespace dialer {

QIcon AppIcon() {
  InitResources();
  return QIcon(QStringLiteral(":/batch-dialer.png"));
}

}  // namespace dialer
