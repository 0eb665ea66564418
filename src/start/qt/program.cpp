#include "start/qt/program.h"

#include <QDir>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>

#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"
#include "qt/dialer_application.h"
#include "qt/gbk_codec.h"
#include "start/qt/qt_program.h"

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

  QtProgramOptions options;
  options.port = hooks.port;
  options.onExitStep = hooks.onExitStep;
  std::unique_ptr<QtProgram> program;
  try {
    program = std::make_unique<QtProgram>(std::move(options));
  } catch (const std::exception&) {
    FatalError(std::nullopt, texts::kErrorWindowLoad);
  }
  MainWindow& window = program->Window();
  app.SetGuardedRoot(&window);

  window.PlaceOnScreen();
  program->RunCreatedHandler();
  window.show();
  window.activateWindow();
  if (hooks.afterShow)
    QTimer::singleShot(0, &window, [&hooks, &window] { hooks.afterShow(window); });

  app.exec();
  // The normal end: with the program go the window and its connections
  // (without ClientLeft), then the exit step runs.
  return 0;
}

}  // namespace dialer
