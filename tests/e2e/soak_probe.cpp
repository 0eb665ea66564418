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
// rule; exits 0 only when every check held and the program ended with 0.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <algorithm>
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
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qt/main_window.h"
#include "start/qt/program.h"
#include "common/process_status.h"

namespace {

constexpr int kNumberColumn = 1;
constexpr int kStatusColumn = 2;

struct Settings {
  std::string mode;
  QString sim;
  int calls = 30;
  int cycles = 20000;
  unsigned seed = 1;
  QString kinds = QStringLiteral("all");
  int ringMs = 60;
  int talkMs = 60;
  // The batch's tick: the program's own second would make a soak of 30
  // calls take a minute of waiting.
  int tickMs = 100;
  bool blankRows = true;
  int stallSeconds = 20;
  QString log;
};

void Line(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Figure(const char* name, long long value) {
  Line(std::string("figure ") + name + " " + std::to_string(value));
}

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "soak_probe: %s\n", why.c_str());
  std::exit(2);
}

Settings ParseSettings(int argc, char** argv) {
  Settings s;
  if (argc < 2) Usage("soak or storm?");
  s.mode = argv[1];
  if (s.mode != "soak" && s.mode != "storm") Usage("unknown mode " + s.mode);
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--no-blank-rows") {
      s.blankRows = false;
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
    else
      Usage("unknown option " + option);
  }
  if (s.sim.isEmpty()) Usage("--sim PATH is needed");
  // The program changes into its own folder at start.
  s.sim = QFileInfo(s.sim).absoluteFilePath();
  if (!s.log.isEmpty()) s.log = QFileInfo(s.log).absoluteFilePath();
  return s;
}

// A port nobody listens on now, for the program to take.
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

bool IsBlank(const QString& text) {
  for (QChar c : text)
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) return false;
  return true;
}

// Message boxes of the program, counted as they show and hide.
class BoxCounter : public QObject {
 public:
  BoxCounter() { QCoreApplication::instance()->installEventFilter(this); }
  int open = 0;
  int most = 0;
  long long shown = 0;
  // Called with every 500th box, while it shows.
  std::function<void()> every500;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
        qobject_cast<QMessageBox*>(watched) != nullptr) {
      if (event->type() == QEvent::Show) {
        ++shown;
        most = std::max(most, ++open);
        if (every500 && shown % 500 == 0) every500();
      } else {
        --open;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// Polls a condition every 100 ms and calls `then` once it holds or the time
// is up, with the outcome.
void WhenTrue(QObject* context, std::function<bool()> condition, int timeoutMs,
              std::function<void(bool)> then) {
  auto* timer = new QTimer(context);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, context, [=] {
    const bool holds = condition();
    if (!holds && clock->elapsed() < timeoutMs) return;
    timer->stop();
    timer->deleteLater();
    then(holds);
  });
  timer->start(100);
}

// Dismisses every message box, also those that show only once others are
// gone, then closes the window, which ends the program.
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

// ---- soak ------------------------------------------------------------------

class Soak : public QObject {
 public:
  Soak(QWidget& window, const Settings& settings, quint16 port, bool& passed)
      : QObject(&window), window_(window), settings_(settings), port_(port), passed_(passed) {}

  void Start() {
    if (!WriteNumberFile() || !DropNumberFile() || !CheckImport()) return Finish();
    StartPhone();
    auto* start = window_.findChild<QPushButton*>(QString::fromUtf8("按钮4"));
    if (start == nullptr) {
      Fail("no button 按钮4");
      return Finish();
    }
    start->click();
    wall_.start();
    progress_.start();
    auto* watchdog = new QTimer(this);
    connect(watchdog, &QTimer::timeout, this, [this, watchdog] {
      if (sim_->state() == QProcess::NotRunning) {
        watchdog->stop();
        return;
      }
      if (progress_.elapsed() > settings_.stallSeconds * 1000LL) {
        Fail("stalled: no call ended for " + std::to_string(settings_.stallSeconds) + " s after " +
             std::to_string(callsEnded_) + " calls");
        sim_->kill();
      }
    });
    watchdog->start(500);
  }

 private:
  QAbstractItemModel* Model() const {
    auto* view = window_.findChild<QAbstractItemView*>(QString::fromUtf8("超级列表框1"));
    return view != nullptr ? view->model() : nullptr;
  }
  QString Cell(int row, int column) const {
    QAbstractItemModel* model = Model();
    return model->data(model->index(row, column)).toString();
  }
  void Fail(const std::string& why) {
    failures_.push_back(why);
    Line("check failed: " + why);
  }

  // Groups of numbers between blank lines of every kind (empty, spaces,
  // tabs), blank lines also first and last, every line ended by CR LF.
  bool WriteNumberFile() {
    static const char* const kBlanks[] = {"", "   ", "\t", " \t \t "};
    if (settings_.blankRows) {
      lines_.push_back("");
      lines_.push_back("  ");
    }
    for (int i = 0; i < settings_.calls; ++i) {
      if (settings_.blankRows && i > 0 && i % 7 == 0) {
        lines_.push_back(kBlanks[(i / 7) % 4]);
        if (i % 14 == 0) lines_.push_back(kBlanks[(i / 7 + 1) % 4]);
      }
      lines_.push_back(QStringLiteral("139%1").arg(i + 1, 8, 10, QLatin1Char('0')));
    }
    if (settings_.blankRows) {
      lines_.push_back("\t\t");
      lines_.push_back("");
    }
    QByteArray bytes;
    for (const QString& line : lines_) bytes += line.toLatin1() + "\r\n";
    path_ = dir_.filePath(QStringLiteral("numbers.txt"));
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      Fail("cannot write the number file");
      return false;
    }
    return true;
  }

  // The way the window system hands a drop over: through the window's handle.
  bool DropNumberFile() {
    QWindow* handle = window_.windowHandle();
    if (handle == nullptr) {
      Fail("the window has no handle");
      return false;
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path_)});
    const QPoint at = window_.rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    if (!drop.isAccepted()) {
      Fail("the window did not take the dropped file");
      return false;
    }
    return true;
  }

  bool CheckImport() {
    QAbstractItemModel* model = Model();
    if (model == nullptr) {
      Fail("no list 超级列表框1");
      return false;
    }
    if (model->rowCount() != static_cast<int>(lines_.size())) {
      Fail("the import gave " + std::to_string(model->rowCount()) + " rows, not " +
           std::to_string(lines_.size()));
      return false;
    }
    for (int row = 0; row < model->rowCount(); ++row) {
      const QString& line = lines_[static_cast<std::size_t>(row)];
      const QString cell = Cell(row, kNumberColumn);
      if (IsBlank(line) ? !IsBlank(cell) : cell != line) {
        Fail("row " + std::to_string(row) + " reads '" + cell.toStdString() + "'");
        return false;
      }
      if (!IsBlank(line)) expected_.push_back(line.toStdString());
    }
    Figure("rows", model->rowCount());
    Figure("blank-rows", model->rowCount() - static_cast<long long>(expected_.size()));
    return true;
  }

  void StartPhone() {
    sim_ = new QProcess(this);
    sim_->setProcessChannelMode(QProcess::SeparateChannels);
    connect(sim_, &QProcess::readyReadStandardOutput, this, [this] { ReadPhone(); });
    connect(sim_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
      ReadPhone();
      simExit_ = status == QProcess::NormalExit ? code : -1;
      simWallMs_ = wall_.elapsed();
      Settle();
    });
    const QStringList arguments = {"--port",        QString::number(port_),
                                   "--ring-ms",     QString::number(settings_.ringMs),
                                   "--talk-ms",     QString::number(settings_.talkMs),
                                   "--calls",       QString::number(expected_.size()),
                                   "--linger-ms",   "2500",
                                   "--chaos",       QString::number(settings_.seed),
                                   "--chaos-kinds", settings_.kinds};
    connect(sim_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
      if (error != QProcess::FailedToStart) return;
      Fail("phone-sim did not start: " + sim_->errorString().toStdString());
      Finish();
    });
    Line("phone: " + settings_.sim.toStdString() + " " + arguments.join(' ').toStdString());
    sim_->start(settings_.sim, arguments);
  }

  void ReadPhone() {
    while (sim_->canReadLine()) {
      QByteArray raw = sim_->readLine();
      raw.chop(raw.endsWith('\n') ? 1 : 0);
      const std::string line = raw.toStdString();
      log_.push_back(line);
      if (line.rfind("dial ", 0) == 0) {
        dials_.push_back(line == "dial (no number): no call" ? std::string() : line.substr(5));
      } else if (line.rfind("call ", 0) == 0 && line.size() > 6 &&
                 line.compare(line.size() - 6, 6, " ended") == 0) {
        ++callsEnded_;
        progress_.restart();
      } else if (line.rfind("lost ", 0) == 0) {
        ++lost_;
      } else if (line.rfind("chaos ", 0) == 0) {
        const std::string kind = line.substr(6, line.find(' ', 6) - 6);
        // Follow-ups of an event already counted are not events of their own.
        if (line.find(" called off") == std::string::npos &&
            line.find(" skipped") == std::string::npos &&
            line.find("connection reset") == std::string::npos &&
            !(kind == "stray" && line.find(" open") == std::string::npos))
          ++chaos_[kind];
      }
    }
  }

  // The last call's row is ticked off on the tick after its hang-up; one more
  // tick shows that nothing else follows.
  void Settle() {
    WhenTrue(
        this, [this] { return AllEndedRowsDone(); }, 5000,
        [this](bool) {
          QTimer::singleShot(std::max(300, 4 * settings_.tickMs), this, [this] { Finish(); });
        });
  }

  // Numbers whose call the phone played to its end, in order.
  std::set<std::string> EndedNumbers() const {
    std::set<std::string> ended;
    int calls = 0;
    for (const std::string& number : dials_)
      if (!number.empty() && calls < callsEnded_) {
        ended.insert(number);
        ++calls;
      }
    return ended;
  }

  bool AllEndedRowsDone() const {
    const std::set<std::string> ended = EndedNumbers();
    for (int row = 0; row < static_cast<int>(lines_.size()); ++row)
      if (ended.count(lines_[static_cast<std::size_t>(row)].toStdString()) != 0 &&
          Cell(row, kStatusColumn) != QLatin1String("OK"))
        return false;
    return true;
  }

  void CheckDials() {
    if (dials_ == expected_) return;
    std::map<std::string, int> times;
    for (const std::string& number : dials_) ++times[number];
    const bool allEnded = callsEnded_ == static_cast<int>(expected_.size());
    for (const std::string& number : expected_) {
      const int n = times.count(number) != 0 ? times[number] : 0;
      if (n > 1 || (n == 0 && allEnded))
        Fail(number + " reached the phone " + std::to_string(n) + " times");
    }
    for (const auto& [number, n] : times)
      if (IsBlank(QString::fromStdString(number)))
        Fail("a blank row ('" + number + "') was dialled " + std::to_string(n) + " times");
    std::size_t same = 0;
    while (same < dials_.size() && same < expected_.size() && dials_[same] == expected_[same])
      ++same;
    Fail("dials differ from the rows from dial " + std::to_string(same + 1) + " on: got '" +
         (same < dials_.size() ? dials_[same] : "(none)") + "', row number '" +
         (same < expected_.size() ? expected_[same] : "(none)") + "'");
  }

  void CheckRows() {
    const std::set<std::string> ended = EndedNumbers();
    for (int row = 0; row < static_cast<int>(lines_.size()); ++row) {
      const QString& line = lines_[static_cast<std::size_t>(row)];
      const bool ok = Cell(row, kStatusColumn) == QLatin1String("OK");
      if (IsBlank(line)) {
        if (ok) Fail("blank row " + std::to_string(row) + " reads OK");
      } else if (ok != (ended.count(line.toStdString()) != 0)) {
        Fail("row " + std::to_string(row) + " (" + line.toStdString() + ") reads '" +
             Cell(row, kStatusColumn).toStdString() + "' though its call " +
             (ok ? "did not end" : "ended"));
      }
    }
  }

  void Finish() {
    if (finished_) return;
    finished_ = true;
    if (sim_ != nullptr) {
      CheckDials();
      CheckRows();
      if (callsEnded_ != static_cast<int>(expected_.size()))
        Fail(std::to_string(callsEnded_) + " of " + std::to_string(expected_.size()) +
             " calls ended");
      if (simExit_ != 0) Fail("phone-sim ended with " + std::to_string(simExit_));
      const QByteArray errors = sim_->readAllStandardError();
      if (!errors.isEmpty()) Line("phone-sim said: " + errors.trimmed().toStdString());
    }
    long long chaosEvents = 0;
    std::string kinds;
    for (const auto& [kind, n] : chaos_) {
      chaosEvents += n;
      kinds += " " + kind + "=" + std::to_string(n);
    }
    Figure("calls", callsEnded_);
    Figure("dials", static_cast<long long>(dials_.size()));
    Figure("wall-ms", simWallMs_);
    Figure("resent", lost_);
    Figure("chaos-events", chaosEvents);
    Line("chaos by kind:" + kinds);
    Figure("boxes-most", boxes_.most);
    Figure("peak-rss-kib", StatusKiB("VmHWM"));
    WriteLog();
    passed_ = failures_.empty();
    EndProgram(window_);
  }

  void WriteLog() {
    if (!settings_.log.isEmpty()) {
      QFile file(settings_.log);
      if (file.open(QIODevice::WriteOnly))
        for (const std::string& line : log_) file.write((line + "\n").c_str());
    }
    if (failures_.empty()) return;
    Line("--- the phone's last lines:");
    const std::size_t from = log_.size() > 60 ? log_.size() - 60 : 0;
    for (std::size_t i = from; i < log_.size(); ++i) Line("  " + log_[i]);
  }

  QWidget& window_;
  Settings settings_;
  quint16 port_;
  bool& passed_;
  BoxCounter boxes_;
  QTemporaryDir dir_;
  QString path_;
  std::vector<QString> lines_;         // the file's lines, blank ones too
  std::vector<std::string> expected_;  // the numbers of the non-blank rows
  QProcess* sim_ = nullptr;
  std::vector<std::string> log_;
  std::vector<std::string> dials_;  // numbers that reached the phone, in order
  int callsEnded_ = 0;
  long long lost_ = 0;
  std::map<std::string, long long> chaos_;
  int simExit_ = -1;
  long long simWallMs_ = 0;
  QElapsedTimer wall_;
  QElapsedTimer progress_;
  std::vector<std::string> failures_;
  bool finished_ = false;
};

// ---- storm -----------------------------------------------------------------

class Storm : public QObject {
 public:
  Storm(QWidget& window, const Settings& settings, quint16 port, bool& passed)
      : QObject(&window), window_(window), settings_(settings), port_(port), passed_(passed) {}

  void Start() {
    Memory("before");
    // Figures along the way, from inside the box that shows: a program that
    // dies of the storm leaves its last ones behind.
    boxes_.every500 = [this] {
      Line("progress boxes-open " + std::to_string(boxes_.open) + " boxes-shown " +
           std::to_string(boxes_.shown) + " vmstk-kib " + std::to_string(StatusKiB("VmStk")) +
           " vmrss-kib " + std::to_string(StatusKiB("VmRSS")) + " ms " +
           std::to_string(clock_.elapsed()));
    };
    sim_ = new QProcess(this);
    sim_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(sim_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
      for (const QByteArray& line : sim_->readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) Line("phone: " + line.toStdString());
      Figure("storm-ms", clock_.elapsed());
      Figure("phone-exit", status == QProcess::NormalExit ? code : -1);
      WaitForQuiet();
    });
    clock_.start();
    sim_->start(settings_.sim,
                {"--port", QString::number(port_), "--storm", QString::number(settings_.cycles)});
  }

 private:
  void Memory(const char* when) {
    for (const char* field : {"VmStk", "VmRSS", "VmHWM"})
      Line(std::string("figure ") + field + "-kib-" + when + " " +
           std::to_string(StatusKiB(field)));
  }

  // Every connection brings a box when taken and one when it leaves; wait
  // until no new box has shown for two seconds.
  void WaitForQuiet() {
    auto last = std::make_shared<long long>(-1);
    auto quiet = std::make_shared<QElapsedTimer>();
    quiet->start();
    WhenTrue(
        this,
        [this, last, quiet] {
          if (boxes_.shown != *last) {
            *last = boxes_.shown;
            quiet->restart();
          }
          return quiet->elapsed() > 2000;
        },
        600000, [this](bool) { CheckAlive(); });
  }

  // A phone that connects now and reports: the status label must follow.
  void CheckAlive() {
    auto* phone = new QTcpSocket(this);
    connect(phone, &QTcpSocket::connected, phone, [phone] { phone->write("BCDH;"); });
    phone->connectToHost(QHostAddress(QHostAddress::LocalHost), port_);
    auto* label = window_.findChild<QLabel*>(QString::fromUtf8("标签3"));
    WhenTrue(
        this,
        [label] { return label != nullptr && label->text().contains(QString::fromUtf8("拨出")); },
        10000,
        [this, phone](bool alive) {
          Line(std::string("alive ") + (alive ? "yes" : "no"));
          phone->abort();
          Figure("boxes-most", boxes_.most);
          Figure("boxes-shown", boxes_.shown);
          Figure("boxes-open-at-end", boxes_.open);
          Memory("after");
          passed_ = alive;
          EndProgram(window_);
        });
  }

  QWidget& window_;
  Settings settings_;
  quint16 port_;
  bool& passed_;
  BoxCounter boxes_;
  QProcess* sim_ = nullptr;
  QElapsedTimer clock_;
};

}  // namespace

// The offscreen platform warns each time a message box shows; hundreds of
// boxes would bury the report.
void QuietOffscreenWarnings(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints"))) return;
  std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

int main(int argc, char** argv) {
  const Settings settings = ParseSettings(argc, argv);
  qInstallMessageHandler(QuietOffscreenWarnings);
  const quint16 port = FreePort();
  bool passed = false;
  dialer::ProgramHooks hooks;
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
      (new Soak(window, settings, port, passed))->Start();
    else
      (new Storm(window, settings, port, passed))->Start();
  };
  const int code = dialer::RunProgram(argc, argv, hooks);
  Line("program-exit " + std::to_string(code));
  if (code != 0) Line("check failed: the program ended with " + std::to_string(code));
  const bool ok = passed && code == 0;
  Line(ok ? "probe passed" : "probe failed");
  return ok ? 0 : 1;
}
