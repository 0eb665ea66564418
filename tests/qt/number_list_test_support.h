// Files, drops and popup answers for the number list's widget tests.
#pragma once

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <string>
#include <utility>

namespace dialer::test {

// A folder of number files that goes away with the test.
class NumberFiles {
 public:
  QString Write(const QString& name, const std::string& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

struct DragOutcome {
  bool enterAccepted = false;
  bool moveAccepted = false;
};

// Drags the data over the shown window at `at` (window coordinates) the way the
// window system does, through the window's handle, which hands it to the
// widget under that point that takes drops; drops it when that was accepted.
inline DragOutcome DragAndDrop(QWidget* window, QPoint at, const QMimeData& data) {
  QWindow* handle = window->windowHandle();
  DragOutcome outcome;
  if (handle == nullptr) return outcome;
  const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &enter);
  outcome.enterAccepted = enter.isAccepted();
  QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &move);
  outcome.moveAccepted = move.isAccepted();
  if (outcome.enterAccepted && outcome.moveAccepted) {
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
  } else {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(handle, &leave);
  }
  return outcome;
}

// Answers the next popup menu from inside its own event loop: chooses the
// action with the keyboard, or dismisses the menu with Esc when there is none.
// `whileShown` runs first, once the menu is up. Gives up after about three
// seconds when no menu shows.
class PopupAnswer {
 public:
  explicit PopupAnswer(QAction* choice, std::function<void()> whileShown = {})
      : choice_(choice), whileShown_(std::move(whileShown)) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Poll(); });
    timer_.start(10);
  }

  bool seen = false;
  bool keyIgnored = false;
  QPoint shownAt;

 private:
  void Poll() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || !menu->isVisible()) {
      if (++polls_ > 300) timer_.stop();
      return;
    }
    timer_.stop();
    seen = true;
    shownAt = menu->pos();
    if (whileShown_) whileShown_();
    if (choice_ != nullptr) menu->setActiveAction(choice_);
    // Through the popup's window, as a real key comes.
    const Qt::Key key = choice_ != nullptr ? Qt::Key_Return : Qt::Key_Escape;
    if (QWindow* handle = menu->windowHandle())
      QTest::keyClick(handle, key);
    else
      QTest::keyClick(menu, key);
    // A menu that ignored the key would keep its loop, and the test, waiting.
    keyIgnored = menu->isVisible();
    if (keyIgnored) menu->close();
  }

  QAction* choice_;
  std::function<void()> whileShown_;
  QTimer timer_;
  int polls_ = 0;
};

}  // namespace dialer::test
