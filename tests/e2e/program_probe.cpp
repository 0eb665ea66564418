// Runs the program's real start-up and ends it the way the first argument
// says: "close" (the window's close), "esc" (Esc key to a control), "fatal"
// (FatalError with code 1), "alloc" (a failed allocation inside a handler),
// "throw" (another exception inside a handler, then the window's close).
// Prints "exit-step" when the exit step runs.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"
#include "qt/main_window.h"
#include "start/qt/program.h"

namespace program_probe {

dialer::MainWindow& TheMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<dialer::MainWindow*>(widget)) return *window;
  std::abort();
}

}  // namespace program_probe

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "close";
  dialer::ProgramHooks hooks;
  hooks.adbLink = false;
  hooks.port = 0;  // any free port; the probe must not need 12345
  hooks.onExitStep = [] { std::puts("exit-step"); };
  hooks.afterShow = [mode] {
    dialer::MainWindow& window = program_probe::TheMainWindow();
    std::printf("shown %d %d\n", window.isVisible() ? 1 : 0,
                window.focusWidget() == window.addressEdit ? 1 : 0);
    std::fflush(stdout);
    if (mode == "close") {
      window.close();
    } else if (mode == "esc") {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(window.numberEdit, &press);
    } else if (mode == "fatal") {
      // A handler of the window that would keep printing if it still ran.
      QObject::connect(window.timer, &QTimer::timeout, window.timer, [] { std::puts("tick"); });
      window.timer->start(10);
      // The box would wait for a click; report it and dismiss it from its loop.
      QTimer::singleShot(300, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* box = qobject_cast<QMessageBox*>(w)) {
            std::printf("title %s\nicon %d buttons %d\ntext %s|\n",
                        box->windowTitle().toUtf8().constData(), static_cast<int>(box->icon()),
                        static_cast<int>(box->buttons().size()), box->text().toUtf8().constData());
            std::fflush(stdout);
            box->close();
          }
      });
      std::puts("fatal-raised");
      std::fflush(stdout);
      dialer::FatalError(dialer::kErrorCodeIndexPastEnd, dialer::texts::kErrorIndexPastEnd);
    } else if (mode == "alloc") {
      QTimer::singleShot(200, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->inherits("QMessageBox")) {
            std::printf("box %s\n", w->windowTitle().toUtf8().constData());
            std::fflush(stdout);
            w->close();
          }
      });
      throw dialer::AllocationFailure(4096);
    } else if (mode == "throw") {
      QTimer::singleShot(0, &window, [&window] { window.close(); });
      throw std::runtime_error("probe");
    }
  };
  return dialer::RunProgram(argc, argv, hooks);
}
