// The team soak: one list, a team of phone-sim phones in chaos mode, the
// program killed half way and restored. The program runs in a process of its
// own (team-program), so the kill is a real one; this side only starts, kills
// and watches, and judges from what the phones said over both runs.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "soak_probe_support.h"

namespace soak {
namespace soak_team {

// A call that ended this long before the kill was surely ticked off and
// written to the journal: the restore must not dial its row again.
constexpr int kSettledBeforeKillMs = 1000;
constexpr int kRunTimeoutMs = 35000;

QString GoFile(const QString& data, const QString& phase) {
  return QDir(data).filePath(QStringLiteral("go-") + phase);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > timeoutMs) return false;
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

struct Dial {
  std::string number;
  std::string phone;
  int run = 0;
  qint64 endedAtMs = -1;  // when the phone said the call ended; -1: it did not
};

class TeamSoak {
 public:
  TeamSoak(const Settings& settings, QString self) : settings_(settings), self_(std::move(self)) {}

  int Run() {
    clock_.start();
    if (!WriteFiles()) return Verdict();
    const int killAfter =
        settings_.killAfter >= 0 ? settings_.killAfter : static_cast<int>(expected_.size()) / 2;

    // The first run: a fresh list, killed after killAfter dials.
    if (!StartRun(1, "fresh")) return Verdict();
    const bool ran = WaitUntil(
        [&] {
          return skipWhy_.size() > 0 || !failures_.empty() || DialsOfRun(1) >= killAfter ||
                 program_->state() == QProcess::NotRunning || Stalled();
        },
        kRunTimeoutMs);
    if (!skipWhy_.empty()) {
      StopAll();
      Line("skipped: " + skipWhy_);
      return kSkipped;
    }
    if (!ran || Stalled())
      Fail("the first run did not reach " + std::to_string(killAfter) + " dials");
    if (program_->state() == QProcess::NotRunning) Fail("the program ended before the kill");
    if (!failures_.empty()) return Verdict();
    killAtMs_ = clock_.elapsed();
    Line("kill after " + std::to_string(DialsOfRun(1)) + " dials");
    program_->kill();
    program_->waitForFinished(5000);
    // Its phones find the PC gone and end; one half way through a reconnect
    // may wait for a connection that never comes.
    if (!WaitUntil([&] { return sim_->state() == QProcess::NotRunning; }, 10000)) sim_->kill();
    sim_->waitForFinished(5000);
    ReadPhones();

    // The second run: the restore, to the end of the list.
    if (!StartRun(2, "restore")) return Verdict();
    if (!WaitUntil([&] { return program_->state() == QProcess::NotRunning || Stalled(); },
                   kRunTimeoutMs) ||
        Stalled())
      Fail("the second run did not end: " + std::to_string(DialsOfRun(2)) + " dials");
    StopAll();
    if (program_->exitCode() != 0)
      Fail("the program ended with " + std::to_string(program_->exitCode()));
    Check();
    return Verdict();
  }

 private:
  void Fail(const std::string& why) {
    failures_.push_back(why);
    Line("check failed: " + why);
  }

  int Verdict() {
    StopAll();
    Figure("dials", static_cast<long long>(dials_.size()));
    Figure("resent", lost_);
    Figure("phones-dialling", static_cast<long long>(PhonesThatDialled().size()));
    Figure("wall-ms", clock_.elapsed());
    if (!failures_.empty()) {
      Line("--- the phones' last lines:");
      const std::size_t from =
          log_.size() > 80 && !qEnvironmentVariableIsSet("SOAK_KEEP_DATA") ? log_.size() - 80 : 0;
      for (std::size_t i = from; i < log_.size(); ++i) Line("  " + log_[i]);
    }
    Line(failures_.empty() ? "probe passed" : "probe failed");
    return failures_.empty() ? 0 : 1;
  }

  void StopAll() {
    for (QProcess* p : {program_.get(), sim_.get()})
      if (p != nullptr && p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
  }

  bool Stalled() const {
    return progress_.isValid() && progress_.elapsed() > settings_.stallSeconds * 1000LL;
  }

  // The team switch in the data folder, and a list with a blank row here and
  // there, every line ended by CR LF.
  bool WriteFiles() {
    if (!data_.isValid()) {
      Fail("no data folder");
      return false;
    }
    // Kept for a look at the program's support log after a failure.
    if (qEnvironmentVariableIsSet("SOAK_KEEP_DATA")) {
      data_.setAutoRemove(false);
      std::fprintf(stderr, "data folder kept: %s\n", qPrintable(data_.path()));
    }
    QFile ini(QDir(data_.path()).filePath(QString::fromUtf8("设置.ini")));
    const QByteArray settings = "\xEF\xBB\xBF[拨号]\r\n多部手机同时拨号=是\r\n";
    QByteArray list;
    for (int i = 0; i < settings_.calls; ++i) {
      if (i > 0 && i % 9 == 0) list += "  \r\n";
      expected_.push_back(
          QStringLiteral("138%1").arg(i + 1, 8, 10, QLatin1Char('0')).toStdString());
      list += QByteArray::fromStdString(expected_.back()) + "\r\n";
    }
    QFile numbers(QDir(data_.path()).filePath(QStringLiteral("numbers.txt")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(settings) != settings.size() ||
        !numbers.open(QIODevice::WriteOnly) || numbers.write(list) != list.size()) {
      Fail("cannot write 设置.ini or the number file");
      return false;
    }
    return true;
  }

  bool StartRun(int run, const QString& phase) {
    run_ = run;
    connected_.clear();
    program_ = std::make_unique<QProcess>();
    program_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(program_.get(), &QProcess::readyReadStandardOutput, program_.get(),
                     [this] { ReadProgram(); });
    listening_ = false;
    program_->start(
        self_, {"team-program", "--port", QString::number(port_), "--data", data_.path(), "--phase",
                phase, "--tick-ms", QString::number(settings_.tickMs)});
    if (!WaitUntil([&] { return listening_ || program_->state() == QProcess::NotRunning; },
                   20000) ||
        !listening_) {
      Fail("run " + std::to_string(run) + ": the program did not come up with its list");
      return false;
    }

    sim_ = std::make_unique<QProcess>();
    sim_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(sim_.get(), &QProcess::readyReadStandardOutput, sim_.get(),
                     [this] { ReadPhones(); });
    const QStringList arguments = {
        "--port",        QString::number(port_),
        "--phones",      QString::number(settings_.phones),
        "--ring-ms",     QString::number(settings_.ringMs),
        "--talk-ms",     QString::number(settings_.talkMs),
        "--chaos",       QString::number(settings_.seed * 2 + static_cast<unsigned>(run)),
        "--chaos-kinds", settings_.kinds};
    Line("run " + std::to_string(run) + " phones: " + arguments.join(' ').toStdString());
    sim_->start(settings_.sim, arguments);
    if (!WaitUntil([&] { return static_cast<int>(connected_.size()) == settings_.phones; },
                   10000)) {
      Fail("run " + std::to_string(run) + ": " + std::to_string(connected_.size()) + " of " +
           std::to_string(settings_.phones) + " phones connected");
      return false;
    }
    QFile go(GoFile(data_.path(), phase));
    go.open(QIODevice::WriteOnly);
    progress_.start();
    return true;
  }

  void ReadProgram() {
    while (program_->canReadLine()) {
      std::string line = program_->readLine().trimmed().toStdString();
      Line("program: " + line);
      if (line.rfind("listening", 0) == 0) listening_ = true;
      if (line.rfind("check failed: ", 0) == 0) failures_.push_back(line.substr(14));
      if (line.rfind("status ", 0) == 0) {
        const std::size_t space = line.find(' ', 7);
        statuses_[line.substr(7, space - 7)] =
            space == std::string::npos ? std::string() : line.substr(space + 1);
      }
    }
  }

  // "ADDRESS what" lines of the phones.
  void ReadPhones() {
    while (sim_ != nullptr && sim_->canReadLine()) {
      QByteArray raw = sim_->readLine();
      raw.chop(raw.endsWith('\n') ? 1 : 0);
      const std::string line = raw.toStdString();
      log_.push_back("run " + std::to_string(run_) + " " + line);
      const std::size_t space = line.find(' ');
      if (space == std::string::npos) continue;
      const std::string phone = line.substr(0, space);
      const std::string what = line.substr(space + 1);
      if (what.rfind("connected to ", 0) == 0) {
        connected_.insert(phone);
      } else if (what == "dial (no number): no call") {
        Fail(phone + " was sent a dial without a number");
      } else if (what.rfind("dial ", 0) == 0) {
        calls_[phone].push_back(dials_.size());
        dials_.push_back(Dial{what.substr(5), phone, run_});
        if (run_ == 1 && !firstEndSeen_) phonesBeforeFirstEnd_.insert(phone);
      } else if (what.rfind("call ", 0) == 0 && what.size() > 6 &&
                 what.compare(what.size() - 6, 6, " ended") == 0) {
        std::deque<std::size_t>& queue = calls_[phone];
        if (!queue.empty()) {
          dials_[queue.front()].endedAtMs = clock_.elapsed();
          queue.pop_front();
        }
        progress_.restart();
        if (run_ == 1 && !firstEndSeen_) FirstCallEnded();
      } else if (what.rfind("lost ", 0) == 0) {
        ++lost_;
      }
    }
  }

  // In team mode every idle phone claims a row on the first tick, long before
  // a call ends; a program without it dials one phone, the newest.
  void FirstCallEnded() {
    firstEndSeen_ = true;
    if (phonesBeforeFirstEnd_.size() >= 2 || settings_.allowOnePhone) return;
    skipWhy_ = "the program gave its dials to one phone while " + std::to_string(settings_.phones) +
               " were connected: it does not dial one list with several phones "
               "(多部手机同时拨号=是 has no effect in this build)";
  }

  int DialsOfRun(int run) const {
    int n = 0;
    for (const Dial& d : dials_) n += d.run == run ? 1 : 0;
    return n;
  }

  std::set<std::string> PhonesThatDialled() const {
    std::set<std::string> phones;
    for (const Dial& d : dials_) phones.insert(d.phone);
    return phones;
  }

  void Check() {
    const std::set<std::string> listed(expected_.begin(), expected_.end());
    std::map<std::string, std::vector<const Dial*>> byNumber;
    for (const Dial& d : dials_) {
      if (listed.count(d.number) == 0) Fail("'" + d.number + "' is no number of the list");
      byNumber[d.number].push_back(&d);
    }
    for (const std::string& number : expected_) {
      const std::vector<const Dial*>& dials = byNumber[number];
      if (dials.empty()) Fail(number + " was never dialled");
      // A dial that reached a phone was placed: the phone reported BCDH on
      // it. Dials lost on the way (to a dropped, silent or stray connection)
      // are re-sends the phones do not count.
      for (int run : {1, 2}) {
        std::string phones;
        int n = 0;
        for (const Dial* d : dials)
          if (d->run == run) {
            ++n;
            phones += " " + d->phone;
          }
        if (n > 1)
          Fail(number + " reached phones " + std::to_string(n) + " times in run " +
               std::to_string(run) + ":" + phones);
      }
      for (const Dial* first : dials)
        if (first->run == 1 && first->endedAtMs >= 0 &&
            first->endedAtMs + kSettledBeforeKillMs < killAtMs_)
          for (const Dial* again : dials)
            if (again->run == 2)
              Fail(number + " was dialled again after the kill though its call had ended " +
                   std::to_string(killAtMs_ - first->endedAtMs) + " ms before it");
      const auto status = statuses_.find(number);
      if (status == statuses_.end() || status->second.empty())
        Fail(number + " has no 状态 at the end");
    }
  }

  Settings settings_;
  QString self_;
  QTemporaryDir data_;
  quint16 port_ = FreePort();
  std::unique_ptr<QProcess> program_;
  std::unique_ptr<QProcess> sim_;
  int run_ = 0;
  bool listening_ = false;
  std::vector<std::string> expected_;
  std::set<std::string> connected_;
  std::vector<Dial> dials_;
  std::map<std::string, std::deque<std::size_t>> calls_;  // by phone: its dials not yet ended
  std::map<std::string, std::string> statuses_;           // by number, at the end
  long long lost_ = 0;
  bool firstEndSeen_ = false;
  std::set<std::string> phonesBeforeFirstEnd_;
  std::string skipWhy_;
  qint64 killAtMs_ = 0;
  QElapsedTimer clock_;
  QElapsedTimer progress_;
  std::vector<std::string> log_;
  std::vector<std::string> failures_;
};

// team-program's side: the window, seen through object names only.
class TeamProgram : public QObject {
 public:
  TeamProgram(QWidget& window, const Settings& settings)
      : QObject(&window), window_(window), settings_(settings) {}

  void Start() {
    if (settings_.phase == "fresh" &&
        !DropFile(window_, QDir(settings_.data).filePath(QStringLiteral("numbers.txt")))) {
      Line("check failed: the window did not take the number file");
      return EndProgram(window_);
    }
    WhenTrue(
        this, [this] { return Model() != nullptr && Model()->rowCount() > 0; }, 10000,
        [this](bool listed) {
          if (!listed) {
            Line("check failed: no list in the " + settings_.phase.toStdString() + " run");
            return EndProgram(window_);
          }
          Line("listening rows=" + std::to_string(Model()->rowCount()));
          WhenTrue(
              this, [this] { return QFile::exists(GoFile(settings_.data, settings_.phase)); },
              30000,
              [this](bool go) {
                auto* start = window_.findChild<QPushButton*>(QString::fromUtf8("按钮4"));
                if (!go || start == nullptr) return EndProgram(window_);
                start->click();
                WatchForTheEnd();
              });
        });
  }

 private:
  QAbstractItemModel* Model() const {
    auto* view = window_.findChild<QAbstractItemView*>(QString::fromUtf8("超级列表框1"));
    return view != nullptr ? view->model() : nullptr;
  }
  QString Cell(int row, int column) const {
    return Model()->data(Model()->index(row, column)).toString();
  }

  // Every row with a number has its 状态 for a few polls in a row: the list
  // is through.
  void WatchForTheEnd() {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer] {
      bool through = true;
      for (int row = 0; row < Model()->rowCount() && through; ++row)
        through = IsBlank(Cell(row, kNumberColumn)) || !Cell(row, kStatusColumn).isEmpty();
      quietPolls_ = through ? quietPolls_ + 1 : 0;
      if (quietPolls_ < 5) return;
      timer->stop();
      for (int row = 0; row < Model()->rowCount(); ++row)
        if (!IsBlank(Cell(row, kNumberColumn)))
          Line("status " + Cell(row, kNumberColumn).toStdString() + " " +
               Cell(row, kStatusColumn).toStdString());
      EndProgram(window_);
    });
    timer->start(100);
  }

  QWidget& window_;
  Settings settings_;
  int quietPolls_ = 0;
};

void AcceptEarlierListNow() {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, timer, [timer] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible() || box->button(QMessageBox::Cancel) == nullptr)
        continue;
      box->button(QMessageBox::Ok)->click();
      timer->stop();
      timer->deleteLater();
      return;
    }
  });
  timer->start(50);
}

}  // namespace soak_team

int RunTeamSoak(int argc, char** argv, const Settings& settings) {
  QCoreApplication app(argc, argv);
  soak_team::TeamSoak soak(settings, QCoreApplication::applicationFilePath());
  return soak.Run();
}

void StartTeamProgram(QWidget& window, const Settings& settings) {
  (new soak_team::TeamProgram(window, settings))->Start();
}

// The box shows while the program starts, before any hook of the probe runs:
// the watch must be there from the toolkit's own start.
void AcceptEarlierList() { qAddPreRoutine(soak_team::AcceptEarlierListNow); }

}  // namespace soak
