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
  // The user's data folder is ~/.local/share/batch-dialer, with no maker's
  // folder above it.
  QCoreApplication::setOrganizationName(QString());
  QCoreApplication::setApplicationName(QStringLiteral("batch-dialer"));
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
  // Tests and probes keep the program's files out of the user's home.
  const QByteArray dataFolder = qgetenv("BATCH_DIALER_DATA_DIR");
  if (!dataFolder.isEmpty()) options.dataFolder = dataFolder.toStdString();
  // Walks on a display tick faster, so that "nothing more is dialled" takes
  // a few short ticks to see.
  options.tickPeriodMs = qEnvironmentVariableIntValue("BATCH_DIALER_TICK_MS");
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
  program->StartJournal();
  if (hooks.afterShow)
    QTimer::singleShot(0, &window, [&hooks, &window] { hooks.afterShow(window); });

  app.exec();
  // The normal end: with the program go the window and its connections
  // (without ClientLeft), then the exit step runs.
  return 0;
}

}  // namespace dialer
