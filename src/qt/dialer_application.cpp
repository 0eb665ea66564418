#include "qt/dialer_application.h"

#include <QMessageBox>

#include "core/program/event_guard.h"
#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"
#include "qt/diagnostics.h"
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
  // The last edge for what the program's own handlers (which guard their
  // calls into the core) do not catch: the toolkit's allocations, queued work.
  bool handled = false;
  GuardEvent([&] { handled = QApplication::notify(receiver, event); }, WriteDiagnostic);
  return handled;
}

void ShowFatalError(std::optional<int> code, const std::string& message) {
  auto* app = DialerApplication::Instance();
  if (app == nullptr) return;
  app->EnterFailedState();
  QMessageBox box(QMessageBox::Critical, GbkToQString(texts::kFatalTitle),
                  GbkToMultiline(FatalErrorText(code, message)), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace dialer
