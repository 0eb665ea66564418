// The application object: the boundary where every event is dispatched. A
// handler's exception ends there as GuardEvent says, and once a fatal error
// is up it drops every event meant for the window and what it owns.
#pragma once

#include <QApplication>
#include <QPointer>
#include <optional>
#include <string>

namespace dialer {

class DialerApplication : public QApplication {
  Q_OBJECT

 public:
  DialerApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Events for this object and its descendants stop once a fatal error is up.
  void SetGuardedRoot(QObject* root) { guardedRoot_ = root; }
  void EnterFailedState() { failed_ = true; }

  static DialerApplication* Instance();

 private:
  bool IsGuarded(const QObject* object) const;

  QPointer<QObject> guardedRoot_;
  bool failed_ = false;
};

// The fatal error's box, over whatever is open; FatalError ends the process
// once it is dismissed.
void ShowFatalError(std::optional<int> code, const std::string& message);

}  // namespace dialer
