// The storm: the phone connects and closes over and over.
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
namespace storm_run {

// Runs a phone-sim in storm mode against the window's port, then checks the window still answers a
// fresh phone. The chain is Start, the phone's end, WaitForQuiet and then CheckAlive, which sets
// the caller's flag and ends the program.
class Storm : public QObject {
 public:
  Storm(QWidget& window, const Settings& settings, quint16 port, bool& passed)
      : QObject(&window), window_(window), settings_(settings), port_(port), passed_(passed) {}

  // The "before" figures are taken before the phone starts, so they can be set against the "after"
  // ones that CheckAlive writes.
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
    // The phone's output is read only once, after it has finished, because nothing reads it while
    // it runs; empty pieces left by the split on '\n' are dropped.
    connect(sim_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
      for (const QByteArray& line : sim_->readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) Line("phone: " + line.toStdString());
      Figure("storm-ms", clock_.elapsed());
      // The exit code counts only for a normal exit; a crashed phone is reported as -1.
      Figure("phone-exit", status == QProcess::NormalExit ? code : -1);
      WaitForQuiet();
    });
    clock_.start();
    sim_->start(settings_.sim,
                {"--port", QString::number(port_), "--storm", QString::number(settings_.cycles)});
  }

 private:
  // Writes one line for each of the three status fields, e.g. "figure VmRSS-kib-before 51234".
  void Memory(const char* when) {
    for (const char* field : {"VmStk", "VmRSS", "VmHWM"})
      Line(std::string("figure ") + field + "-kib-" + when + " " +
           std::to_string(StatusKiB(field)));
  }

  // Every connection brings a box when taken and one when it leaves; wait
  // until no new box has shown for two seconds.
  void WaitForQuiet() {
    // Both values are shared pointers so that each poll of the condition lambda sees the same last
    // count and clock. With last starting at -1, the first poll takes the current count and
    // restarts the clock.
    auto last = std::make_shared<long long>(-1);
    auto quiet = std::make_shared<QElapsedTimer>();
    quiet->start();
    // The result is ignored: whether quiet came or the ten-minute limit ran out, CheckAlive runs
    // next.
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
    // The socket is a child of the storm, and it sends its report as soon as it has connected.
    auto* phone = new QTcpSocket(this);
    connect(phone, &QTcpSocket::connected, phone, [phone] { phone->write("BCDH;"); });
    phone->connectToHost(QHostAddress(QHostAddress::LocalHost), port_);
    // If the label cannot be found, the condition stays false until the ten seconds are up, and
    // the result is "alive no".
    auto* label = window_.findChild<QLabel*>(QString::fromUtf8("标签3"));
    WhenTrue(
        this,
        [label] { return label != nullptr && label->text().contains(QString::fromUtf8("拨出")); },
        10000,
        [this, phone](bool alive) {
          Line(std::string("alive ") + (alive ? "yes" : "no"));
          // Drops the test connection at once, without waiting for pending data.
          phone->abort();
          Figure("boxes-most", boxes_.most);
          Figure("boxes-shown", boxes_.shown);
          Figure("boxes-open-at-end", boxes_.open);
          Memory("after");
          // This is the only place the caller's flag is set, so the bool the caller passed must
          // still exist when this runs.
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

}  // namespace storm_run

// The storm has no owner but its parent, the window, which deletes it along with itself.
void StartStorm(QWidget& window, const Settings& settings, quint16 port, bool& passed) {
  (new storm_run::Storm(window, settings, port, passed))->Start();
}

}  // namespace soak
