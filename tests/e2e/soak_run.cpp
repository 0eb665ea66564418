// The soak: a number file with blank rows dropped on the window, 按钮4, and a
// phone-sim phone in chaos mode playing the calls.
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
#include "soak_probe_support.h"

namespace soak {
namespace soak_run {

// One soak run, owned by the window as its QObject parent. Start writes and drops the number file,
// checks the import, starts phone-sim and presses 按钮4; the phone's lines are parsed as they
// arrive, and once phone-sim has ended Settle waits for the rows, then Finish runs the checks,
// prints the figures, sets passed and ends the program.
class Soak : public QObject {
 public:
  // passed_ refers to the caller's flag, which is read after the program returns, so that flag
  // must outlive the window.
  Soak(QWidget& window, const Settings& settings, quint16 port, bool& passed)
      : QObject(&window), window_(window), settings_(settings), port_(port), passed_(passed) {}

  void Start() {
    // A failure before the phone starts goes straight to Finish with sim_ still null, which skips
    // the dial and row checks but still prints the figures and leaves passed false.
    if (!WriteNumberFile() || !DropNumberFile() || !CheckImport()) return Finish();
    StartPhone();
    auto* start = window_.findChild<QPushButton*>(QString::fromUtf8("按钮4"));
    if (start == nullptr) {
      Fail("no button 按钮4");
      return Finish();
    }
    start->click();
    // wall_ times the run up to phone-sim's end; progress_ restarts at each ended call and feeds
    // the watchdog.
    wall_.start();
    progress_.start();
    auto* watchdog = new QTimer(this);
    // Every 500 ms: once phone-sim has ended the watchdog stops; if no call ended for stallSeconds
    // (20 by default) the run fails and phone-sim is killed, whose finished signal then leads
    // through Settle to Finish.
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
  // Null when the list 超级列表框1 is missing; Cell assumes a model and is only reached after
  // CheckImport found one.
  QAbstractItemModel* Model() const {
    auto* view = window_.findChild<QAbstractItemView*>(QString::fromUtf8("超级列表框1"));
    return view != nullptr ? view->model() : nullptr;
  }
  QString Cell(int row, int column) const {
    QAbstractItemModel* model = Model();
    return model->data(model->index(row, column)).toString();
  }
  // Printed at once and kept; Finish sets passed only when none was recorded.
  void Fail(const std::string& why) {
    failures_.push_back(why);
    Line("check failed: " + why);
  }

  // Groups of numbers between blank lines of every kind (empty, spaces,
  // tabs), blank lines also first and last, every line ended by CR LF.
  bool WriteNumberFile() {
    // With blank rows and 30 calls: two blanks first, "   " before number 8, "\t" and " \t \t "
    // before 15, " \t \t " before 22, "" and "   " before 29, then "\t\t" and "" last, 10 blanks
    // and 40 lines in all.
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
      // 139 followed by the 1-based index in eight digits: 13900000001 first, 13900000030
      // thirtieth, so no number repeats.
      lines_.push_back(QStringLiteral("139%1").arg(i + 1, 8, 10, QLatin1Char('0')));
    }
    if (settings_.blankRows) {
      lines_.push_back("\t\t");
      lines_.push_back("");
    }
    QByteArray bytes;
    // Every line, the last one too, is ended by CR LF.
    for (const QString& line : lines_) bytes += line.toLatin1() + "\r\n";
    // The file lives in dir_, which is removed together with this Soak.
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

  // The import must give one row per file line, blanks included and in order; a blank line's cell
  // may hold any blanks, while a number must match exactly. expected_ collects the numbers in
  // order, which is what phone-sim is told to play.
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
    // In the 30-call example this prints rows 40 and blank-rows 10.
    Figure("blank-rows", model->rowCount() - static_cast<long long>(expected_.size()));
    return true;
  }

  // phone-sim gets the program's port, ring and talk times, one call per non-blank row, a 2500 ms
  // linger, the chaos seed and the chaos kinds; on finish the rest of its output is read, its exit
  // code kept (-1 for a crash) and Settle begins.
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
      // finished is not emitted for a process that never started, so Finish is called here
      // instead, with simExit_ still -1.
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
        // "dial (no number): no call" is kept as an empty entry, which EndedNumbers passes over
        // and CheckDials reports as a blank row dialled.
        dials_.push_back(line == "dial (no number): no call" ? std::string() : line.substr(5));
      } else if (line.rfind("call ", 0) == 0 && line.size() > 6 &&
                 line.compare(line.size() - 6, 6, " ended") == 0) {
        // A line that starts with "call " and ends with " ended" counts one ended call and
        // restarts the stall clock.
        ++callsEnded_;
        progress_.restart();
      } else if (line.rfind("lost ", 0) == 0) {
        ++lost_;
      } else if (line.rfind("chaos ", 0) == 0) {
        // The kind is the word after "chaos ": "chaos K rest" counts under "K".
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
    // Waits up to 5 s for every row of an ended call to read OK, then, either way, max(300, 4
    // ticks) more (400 ms at the 100 ms default) before Finish, so a row marked late still shows
    // in CheckRows.
    WhenTrue(
        this, [this] { return AllEndedRowsDone(); }, 5000,
        [this](bool) {
          QTimer::singleShot(std::max(300, 4 * settings_.tickMs), this, [this] { Finish(); });
        });
  }

  // Numbers whose call the phone played to its end, in order.
  std::set<std::string> EndedNumbers() const {
    // Takes the first callsEnded_ non-empty dials: dials A, (none), B, C with two ended calls give
    // {A, B}.
    std::set<std::string> ended;
    int calls = 0;
    for (const std::string& number : dials_)
      if (!number.empty() && calls < callsEnded_) {
        ended.insert(number);
        ++calls;
      }
    return ended;
  }

  // Blank rows are never in the set, and numbers of calls that did not end do not hold up the
  // wait.
  bool AllEndedRowsDone() const {
    const std::set<std::string> ended = EndedNumbers();
    for (int row = 0; row < static_cast<int>(lines_.size()); ++row)
      if (ended.count(lines_[static_cast<std::size_t>(row)].toStdString()) != 0 &&
          Cell(row, kStatusColumn) != QLatin1String("OK"))
        return false;
    return true;
  }

  // Equal lists pass at once. Otherwise it reports numbers dialled twice or more, numbers never
  // dialled (only when every call ended), dialled blanks, and always where the orders part: rows A
  // B C and dials A C B give "from dial 2 on: got 'C', row number 'B'".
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

  // A blank row must not read OK; a number row must read OK exactly when its number is among the
  // ended calls.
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
    // Start, the failed-start handler and Settle's timer can each reach Finish; only the first
    // call counts.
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
    // Set before EndProgram, which closes the boxes and the window only on later timer rounds.
    passed_ = failures_.empty();
    EndProgram(window_);
  }

  // Writes every phone line to --log when one is given, and on failure also prints the last 60
  // lines: with 100 lines, from index 40 on.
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
  // Counts every message box shown while this Soak lives; only its peak is reported.
  BoxCounter boxes_;
  QTemporaryDir dir_;
  QString path_;
  std::vector<QString> lines_;         // the file's lines, blank ones too
  std::vector<std::string> expected_;  // the numbers of the non-blank rows
  QProcess* sim_ = nullptr;
  std::vector<std::string> log_;
  std::vector<std::string> dials_;  // numbers that reached the phone, in order
  int callsEnded_ = 0;
  // Counts the phone's "lost " lines, reported as resent.
  long long lost_ = 0;
  // A std::map, so the kinds print in sorted order.
  std::map<std::string, long long> chaos_;
  // Stays -1 until phone-sim ends normally, so a crash or a failed start also fails Finish.
  int simExit_ = -1;
  long long simWallMs_ = 0;
  QElapsedTimer wall_;
  QElapsedTimer progress_;
  std::vector<std::string> failures_;
  bool finished_ = false;
};

}  // namespace soak_run

// The Soak is a child of the window, which owns it; no pointer to it is kept here.
void StartSoak(QWidget& window, const Settings& settings, quint16 port, bool& passed) {
  (new soak_run::Soak(window, settings, port, passed))->Start();
}

}  // namespace soak
