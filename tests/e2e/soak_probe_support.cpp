/*
 * Helpers that soak_probe's runs share: reading the command line into Settings, printing result
 * lines, finding a free loopback port, polling a condition, handing a file to the window as a
 * drop, and ending the program. WhenTrue and EndProgram each parent their timer to the object they
 * are given, so that timer goes away with it.
 */
#include "soak_probe_support.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/process_status.h"
#include "qt/main_window.h"

namespace soak {

// Each line is flushed at once, so a reader on the pipe sees it even if this process is killed
// right after.
void Line(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Figure("rows", 40) prints "figure rows 40".
void Figure(const char* name, long long value) {
  Line(std::string("figure ") + name + " " + std::to_string(value));
}

// Status 2 marks a usage error, apart from 0 passed, 1 failed and 77 skipped.
[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "soak_probe: %s\n", why.c_str());
  std::exit(2);
}

// The two flags without a value are matched first; every other option takes the next argument, so
// one given last is a usage error. QString::toInt and toUInt give 0 for text that is no number, so
// "--calls x" runs with 0 calls.
Settings ParseSettings(int argc, char** argv) {
  Settings s;
  if (argc < 2) Usage("soak or storm?");
  s.mode = argv[1];
  if (s.mode != "soak" && s.mode != "storm" && s.mode != "team" && s.mode != "team-program")
    Usage("unknown mode " + s.mode);
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--no-blank-rows") {
      s.blankRows = false;
      continue;
    }
    if (option == "--allow-one-phone") {
      s.allowOnePhone = true;
      continue;
    }
    if (i + 1 >= argc) Usage(option + " needs a value");
    const QString value = QString::fromLocal8Bit(argv[++i]);
    if (option == "--sim")
      s.sim = value;
    else if (option == "--calls")
      s.calls = value.toInt();
    else if (option == "--cycles")
      s.cycles = value.toInt();
    else if (option == "--seed")
      s.seed = value.toUInt();
    else if (option == "--kinds")
      s.kinds = value;
    else if (option == "--ring-ms")
      s.ringMs = value.toInt();
    else if (option == "--talk-ms")
      s.talkMs = value.toInt();
    else if (option == "--tick-ms")
      s.tickMs = value.toInt();
    else if (option == "--stall-s")
      s.stallSeconds = value.toInt();
    else if (option == "--log")
      s.log = value;
    else if (option == "--phones")
      s.phones = value.toInt();
    else if (option == "--kill-after")
      s.killAfter = value.toInt();
    else if (option == "--port")
      s.port = static_cast<quint16>(value.toUInt());
    else if (option == "--data")
      s.data = value;
    else if (option == "--phase")
      s.phase = value;
    else
      Usage("unknown option " + option);
  }
  // team-program gets its port, data folder and phase from the team run and needs no phone-sim
  // path, so it returns before --sim is required.
  if (s.mode == "team-program") {
    if (s.port == 0 || s.data.isEmpty() || (s.phase != "fresh" && s.phase != "restore"))
      Usage("team-program needs --port, --data and --phase fresh|restore");
    return s;
  }
  if (s.sim.isEmpty()) Usage("--sim PATH is needed");
  // The program changes into its own folder at start.
  s.sim = QFileInfo(s.sim).absoluteFilePath();
  // Made absolute for the same change of folder as the phone-sim path.
  if (!s.log.isEmpty()) s.log = QFileInfo(s.log).absoluteFilePath();
  return s;
}

quint16 FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  quint16 port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

// Only spaces and tabs count: "" and "\t\t" are blank, a line holding a CR is not.
bool IsBlank(const QString& text) {
  for (QChar c : text)
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) return false;
  return true;
}

// The first check comes 100 ms after the call; `then` runs exactly once, with the last result, and
// never if context is destroyed first.
void WhenTrue(QObject* context, std::function<bool()> condition, int timeoutMs,
              std::function<void(bool)> then) {
  auto* timer = new QTimer(context);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, context, [=] {
    const bool holds = condition();
    // With timeoutMs 5000 and a condition that never holds, then(false) comes on the first tick at
    // or past 5000 ms.
    if (!holds && clock->elapsed() < timeoutMs) return;
    timer->stop();
    // Deleted later because this runs inside the timer's own timeout signal.
    timer->deleteLater();
    then(holds);
  });
  timer->start(100);
}

bool DropFile(QWidget& window, const QString& path) {
  QWindow* handle = window.windowHandle();
  if (handle == nullptr) return false;
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPoint at = window.rect().center();
  const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &enter);
  QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &move);
  QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &drop);
  return drop.isAccepted();
}

// Checks every 50 ms; a round that closes a box resets the count, and the window closes only after
// five rounds in a row find none, at least 250 ms of quiet.
void EndProgram(QWidget& window) {
  auto* timer = new QTimer(&window);
  auto quietRounds = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, &window, [timer, quietRounds, &window] {
    bool any = false;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
        box->close();
        any = true;
      }
    *quietRounds = any ? 0 : *quietRounds + 1;
    if (*quietRounds < 5) return;
    timer->stop();
    window.close();
  });
  timer->start(50);
}

}  // namespace soak
