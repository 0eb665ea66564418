#include "qt/dialer_application.h"

#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"
#include "qt/gbk_codec.h"

namespace dialer {

DialerApplication::DialerApplication(int& argc, char** argv) : QApplication(argc, argv) {}

DialerApplication* DialerApplication::Instance() {
  return qobject_cast<DialerApplication*>(QCoreApplication::instance());
}

bool DialerApplication::IsGuarded(const QObject* object) const {
  for (; object != nullptr; object = object->parent())
    if (object == guardedRoot_) return true;
  return false;
}

bool DialerApplication::notify(QObject* receiver, QEvent* event) {
  // After a fatal error nothing of ours runs: ticks, socket notices, clicks
  // and queued commands for the window and its parts are dropped.
  if (failed_ && guardedRoot_ && IsGuarded(receiver)) return false;
  try {
    return QApplication::notify(receiver, event);
  } catch (const AllocationFailure& failure) {
    FatalError(std::nullopt, AllocationFailureMessage(failure.Bytes()));
  } catch (const std::bad_alloc&) {
    // An allocation deep inside the toolkit; its size is not known here.
    FatalError(std::nullopt, AllocationFailureMessage(0));
  }
}

void ShowFatalErrorAndExit(std::optional<int> code, const std::string& message) {
  if (auto* app = DialerApplication::Instance()) {
    app->EnterFailedState();
    QMessageBox box(QMessageBox::Critical, GbkToQString(texts::kFatalTitle),
                    GbkToMultiline(FatalErrorText(code, message)), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // No exit step and no destructors: the program ends here, as it is.
  std::_Exit(-1);
}

}  // namespace dialer
