// What the soak and the storm of soak_probe share: the settings, the output
// lines, waiting for a condition, counting boxes, ending the program.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>

namespace soak {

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
  // team: the phones of the team, the dials after which the program is
  // killed, and a run that goes on when the program gives every dial to one
  // phone (to try the harness on a program without team mode).
  int phones = 5;
  int killAfter = -1;  // -1: after half the rows
  bool allowOnePhone = false;
  // team-program: the run of the program that team starts, on its port and
  // data folder, either a fresh list or the restore after the kill.
  quint16 port = 0;
  QString data;
  QString phase;
};

void Line(const std::string& text);
void Figure(const char* name, long long value);
[[noreturn]] void Usage(const std::string& why);
Settings ParseSettings(int argc, char** argv);
// A port nobody listens on now, for the program to take.
quint16 FreePort();
bool IsBlank(const QString& text);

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
              std::function<void(bool)> then);
// Dismisses every message box, also those that show only once others are
// gone, then closes the window, which ends the program.
void EndProgram(QWidget& window);

// The two runs: each is a child of the window and sets `passed` when every
// check held.
void StartSoak(QWidget& window, const Settings& settings, quint16 port, bool& passed);
void StartStorm(QWidget& window, const Settings& settings, quint16 port, bool& passed);

// The team soak: runs the program twice as team-program (killed in the first
// run) and a team of phone-sim phones against it. Returns the exit status:
// 0 passed, 1 failed, kSkipped when the program does not spread the dials.
constexpr int kSkipped = 77;
int RunTeamSoak(int argc, char** argv, const Settings& settings);
// Inside team-program: drops the list or takes the restore, then presses
// 按钮4 when told, and ends the program once every row has its 状态.
void StartTeamProgram(QWidget& window, const Settings& settings);
// Answers the box that offers the earlier list with OK, whenever it shows.
void AcceptEarlierList();

// Hands a file to the window the way the window system does: a drag
// entering its handle and a drop.
bool DropFile(QWidget& window, const QString& path);

}  // namespace soak
