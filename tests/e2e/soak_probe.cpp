// Runs the program's real start-up (real widgets, real message boxes, which
// stay open while events go on) on a free port, with a phone-sim phone in a
// process of its own, and touches the window only through object names and
// the standard widget API.
//
//   soak_probe soak --sim PATH --calls N [--seed S] [--kinds LIST]
//              [--ring-ms N] [--talk-ms N] [--tick-ms N] [--no-blank-rows] [--stall-s N]
//              [--log FILE]
//     Drops a number file with blank rows (CR LF) on the window, presses
//     按钮4 and lets the phone play N calls in chaos mode. Then checks that
//     every number reached the phone exactly once and in order, that blank
//     rows were passed over, and that 状态 reads "OK" exactly for the rows
//     whose call ended.
//
//   soak_probe storm --sim PATH --cycles N
//     The phone connects and closes N times in a row. Reports how many message
//     boxes were open at once at most, the stack and memory before and after,
//     and whether the program still takes a report afterwards.
//
// Prints "figure NAME VALUE" lines and "check failed: ..." for each broken
#include <QApplication>
#include <QByteArray>
#include <QMessageLogContext>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <string>

#include "qt/main_window.h"
#include "soak_probe_support.h"
#include "start/qt/program.h"

// The offscreen platform warns each time a message box shows; hundreds of
// boxes would bury the report.
void QuietOffscreenWarnings(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints"))) return;
  std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

int main(int argc, char** argv) {
  const soak::Settings settings = soak::ParseSettings(argc, argv);
  qInstallMessageHandler(QuietOffscreenWarnings);
  const quint16 port = soak::FreePort();
  bool passed = false;
  dialer::ProgramHooks hooks;
  hooks.adbLink = false;
  hooks.port = port;
  // A journal folder of its own: a run that failed half way offers nothing here.
  QTemporaryDir journals;
  qputenv("BATCH_DIALER_DATA_DIR", journals.path().toUtf8());
  qputenv("BATCH_DIALER_TICK_MS", QByteArray::number(settings.tickMs));
  hooks.afterShow = [&] {
    QWidget* mainWindow = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<dialer::MainWindow*>(widget) != nullptr) mainWindow = widget;
    QWidget& window = *mainWindow;
    if (settings.mode == "soak")
      soak::StartSoak(window, settings, port, passed);
    else
      soak::StartStorm(window, settings, port, passed);
  };
  const int code = dialer::RunProgram(argc, argv, hooks);
  soak::Line("program-exit " + std::to_string(code));
  if (code != 0) soak::Line("check failed: the program ended with " + std::to_string(code));
  const bool ok = passed && code == 0;
  soak::Line(ok ? "probe passed" : "probe failed");
  return ok ? 0 : 1;
}
