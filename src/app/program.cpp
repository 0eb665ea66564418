#include "app/program.h"

#include <QDir>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "app/dialer_application.h"
#include "app/gbk_codec.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "app/qt_message_sink.h"
#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"

namespace dialer {

int RunProgram(int argc, char** argv, const ProgramHooks& hooks) {
  // The command line is ignored: the toolkit sees only the program's name.
  (void)argc;
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  DialerApplication app(toolkitArgc, toolkitArgv);
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  SetFatalErrorHandler(
      [](std::optional<int> code, const Text& message) { ShowFatalErrorAndExit(code, message); });

  if (!GbkCodecWorks()) {
    std::fputs("batch-dialer: this Qt build cannot convert GBK text\n", stderr);
    FatalError(std::nullopt, texts::kErrorWindowLoad);
  }

  ProgramState state;
  QtMessageSink messages;
  MainWindow* window = nullptr;
  try {
    MainWindowServices services;
    services.messages = &messages;
    services.port = hooks.port;
    window = new MainWindow(state, std::move(services));
  } catch (const std::exception&) {
    FatalError(std::nullopt, texts::kErrorWindowLoad);
  }
  app.SetGuardedRoot(window);

  window->PlaceOnScreen();
  window->RunCreatedHandler();
  window->show();
  window->activateWindow();
  if (hooks.afterShow)
    QTimer::singleShot(0, window, [&hooks, window] { hooks.afterShow(*window); });

  app.exec();

  // Normal end: the window and its controls go (the server closes its
  // connections without ClientLeft), then the exit step.
  delete window;
  state.Release();
  if (hooks.onExitStep) hooks.onExitStep();
  return 0;
}

}  // namespace dialer
