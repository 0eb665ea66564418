// The phone: one live connection to the PC, on which it takes dial commands
// and writes the reports of each call. In chaos mode it also drops that
// connection now and then and makes a new one, and opens stray connections.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "call_plan.h"
#include "options.h"

class QTcpSocket;

namespace phonesim {

class Phone {
 public:
  // `ended` is called with the exit status once the phone is done: the PC
  // closed its connection, --calls was reached or it could not connect. A
  // phone of its own ends the program then.
  explicit Phone(const Options& options, std::function<void(int)> ended = {});
  ~Phone();

  void Start() { Connect(); }

 private:
  // Output lines, with the phone's address in front in a team.
  void Say(const std::string& line) const;
  void ReportLost(std::string_view bytes, const char* where) const;
  void End(int status);
  // A new connection, from the phone's own address when it has one.
  QTcpSocket* NewSocket();

  // The live connection.
  void Connect();
  void OnConnected(QTcpSocket* socket);
  void OnLiveRead();
  void Fail(const std::string& reason);
  std::string Address() const;

  // Calls, one after another, each a list of steps.
  void NextCall();
  void ScheduleStep();
  void RunStep();
  void EndCall();
  void Leave();

  // Chaos: the drops of the live connection and the stray connections.
  void ArmDropAfterHangUp(const DropPlan& drop);
  void CallOffDropAfterHangUp();
  void Drop(const DropPlan& drop);
  void Abandon(QTcpSocket* socket, int resetMs);
  void OpenStray(const StrayPlan& stray);
  void CloseStray(QTcpSocket* socket, int number, bool reset);

  Options options_;
  std::function<void(int)> ended_;
  std::string linePrefix_;
  bool done_ = false;
  QObject anchor_;  // context of every connection and timer of the phone
  QTimer connectTimer_;
  QTimer dropTimer_;

  QTcpSocket* live_ = nullptr;
  bool liveConnected_ = false;
  bool closing_ = false;  // the phone closes the live connection itself

  std::deque<std::string> pending_;  // numbers waiting for their call
  CallPlan plan_;
  std::size_t step_ = 0;
  bool inCall_ = false;
  bool stepParked_ = false;  // the step waits for a live connection
  bool leaving_ = false;     // --calls reached: no more calls
  int callsStarted_ = 0;
  int callsEnded_ = 0;
  // Dial commands taken on the live connection since its last complete report.
  // The PC counts a dial with no report after it on its connection as never
  // placed, so the connection is not dropped while this is above 0.
  int dialsAwaitingReport_ = 0;
  std::optional<DropPlan> dropAfterHangUp_;
  int strays_ = 0;
  std::vector<QPointer<QTcpSocket>> others_;  // abandoned and stray connections
};

}  // namespace phonesim
