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
//   soak_probe team --sim PATH --calls N [--phones 5] [--seed S] [--kinds LIST]
//              [--kill-after N] [--allow-one-phone] [--ring-ms N] [--talk-ms N] ...
//     A team of phones on one list with 多部手机同时拨号=是: the program runs as
//     team-program in a process of its own, is killed after --kill-after
//     dials, restored and run to the end with a new team. Checks that no row
//     reached two phones but for re-sends of dials that never got to a phone,
//     that none was skipped and every row has its 状态 at the end. Exits 77
//     (skipped) when the program gives every dial to one phone.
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
  if (settings.mode == "team") return soak::RunTeamSoak(argc, argv, settings);
  const bool teamProgram = settings.mode == "team-program";
  const quint16 port = teamProgram ? settings.port : soak::FreePort();
  bool passed = false;
  dialer::ProgramHooks hooks;
  hooks.adbLink = false;
  hooks.port = port;
  // A journal folder of its own: a run that failed half way offers nothing here.
  QTemporaryDir journals;
  qputenv("BATCH_DIALER_DATA_DIR", (teamProgram ? settings.data : journals.path()).toUtf8());
  if (teamProgram && settings.phase == "restore") soak::AcceptEarlierList();
  qputenv("BATCH_DIALER_TICK_MS", QByteArray::number(settings.tickMs));
  hooks.afterShow = [&] {
    QWidget* mainWindow = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<dialer::MainWindow*>(widget) != nullptr) mainWindow = widget;
    QWidget& window = *mainWindow;
    if (teamProgram)
      soak::StartTeamProgram(window, settings);
    else if (settings.mode == "soak")
      soak::StartSoak(window, settings, port, passed);
    else
      soak::StartStorm(window, settings, port, passed);
  };
  const int code = dialer::RunProgram(argc, argv, hooks);
  // The team run judges from outside, over both runs of the program.
  if (teamProgram) return code;
  soak::Line("program-exit " + std::to_string(code));
  if (code != 0) soak::Line("check failed: the program ended with " + std::to_string(code));
  const bool ok = passed && code == 0;
  soak::Line(ok ? "probe passed" : "probe failed");
  return ok ? 0 : 1;
}
