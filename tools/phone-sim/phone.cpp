#include "phone.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <cstdio>
#include <string_view>

#include "sim_output.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace phonesim {
namespace {

// Whatever waits unread on the connection, in the toolkit's buffer and in the
// system's. Read before a close, so that the close is a FIN, not a reset.
std::string DrainUnread(QTcpSocket& socket) {
  const QByteArray buffered = socket.readAll();
  std::string bytes(buffered.constData(), static_cast<std::size_t>(buffered.size()));
#ifndef Q_OS_WIN
  const qintptr fd = socket.socketDescriptor();
  char chunk[4096];
  while (fd != -1) {
    const auto n = ::recv(static_cast<int>(fd), chunk, sizeof chunk, MSG_DONTWAIT);
    if (n <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
#endif
  return bytes;
}

// Closes with RST at once (SO_LINGER 0): the peer sees the connection reset.
void Reset(QTcpSocket& socket) {
  const qintptr fd = socket.socketDescriptor();
  if (fd != -1) {
    linger hard{};
    hard.l_onoff = 1;
    hard.l_linger = 0;
    ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&hard),
                 sizeof hard);
  }
  socket.abort();
}

void CloseWhenWritten(QTcpSocket* socket) {
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  socket->disconnectFromHost();
}

}  // namespace

Phone::Phone(const Options& options, std::function<void(int)> ended)
    : options_(options),
      ended_(std::move(ended)),
      linePrefix_(options.source.isEmpty() ? std::string() : options.source.toStdString() + " ") {
  connectTimer_.setSingleShot(true);
  QObject::connect(&connectTimer_, &QTimer::timeout, &anchor_,
                   [this] { Fail("no answer within 10 seconds"); });
  dropTimer_.setSingleShot(true);
  QObject::connect(&dropTimer_, &QTimer::timeout, &anchor_, [this] {
    if (!dropAfterHangUp_) return;
    const DropPlan drop = *dropAfterHangUp_;
    dropAfterHangUp_.reset();
    if (liveConnected_ && !inCall_ && dialsAwaitingReport_ == 0) Drop(drop);
  });
}

Phone::~Phone() {
  for (const QPointer<QTcpSocket>& other : others_)
    if (other) other->abort();
}

void Phone::Say(const std::string& line) const { phonesim::Say(linePrefix_ + line); }

// Dial commands that reached a connection the phone does not listen on.
void Phone::ReportLost(std::string_view bytes, const char* where) const {
  for (const std::string& number : DialNumbers(bytes, nullptr))
    Say(std::string("lost ") + where + " " +
        (number.empty() ? std::string("(no number)") : NumberForTerminal(number)));
}

void Phone::End(int status) {
  if (done_) return;
  done_ = true;
  if (ended_)
    ended_(status);
  else
    QCoreApplication::exit(status);
}

QTcpSocket* Phone::NewSocket() {
  auto* socket = new QTcpSocket(&anchor_);
  // A real phone's connections all come from its own address; the PC tells
  // phones apart by it.
  if (!options_.source.isEmpty() && !socket->bind(QHostAddress(options_.source)))
    Fail("cannot take the address " + options_.source.toStdString() + ": " +
         socket->errorString().toStdString());
  return socket;
}

std::string Phone::Address() const {
  return options_.host.toStdString() + ":" + std::to_string(options_.port);
}

void Phone::Fail(const std::string& reason) {
  std::fprintf(stderr, "phone-sim: %scannot connect to %s: %s\n", linePrefix_.c_str(),
               Address().c_str(), reason.c_str());
  End(kExitConnection);
}

// ---- The live connection -------------------------------------------------

void Phone::Connect() {
  QTcpSocket* socket = NewSocket();
  if (done_) return;
  live_ = socket;
  liveConnected_ = false;
  QObject::connect(socket, &QTcpSocket::connected, &anchor_,
                   [this, socket] { OnConnected(socket); });
  QObject::connect(socket, &QTcpSocket::readyRead, &anchor_, [this] { OnLiveRead(); });
  QObject::connect(socket, &QTcpSocket::disconnected, &anchor_, [this] {
    Say(closing_ ? "connection closed" : "the PC closed the connection");
    End(kExitOk);
  });
  QObject::connect(socket, &QTcpSocket::errorOccurred, &anchor_, [this, socket] {
    if (socket != live_ || liveConnected_) return;  // the disconnected signal follows
    Fail(socket->errorString().toStdString());
  });
  connectTimer_.start(10000);
  socket->connectToHost(QHostAddress(options_.host), static_cast<quint16>(options_.port));
}

void Phone::OnConnected(QTcpSocket* socket) {
  if (socket != live_) return;
  connectTimer_.stop();
  liveConnected_ = true;
  Say("connected to " + Address());
  if (stepParked_) {
    stepParked_ = false;
    RunStep();
  }
}

void Phone::OnLiveRead() {
  const QByteArray data = live_->readAll();
  if (data.isEmpty()) return;
  std::string junk;
  const std::vector<std::string> numbers =
      DialNumbers(std::string_view(data.constData(), static_cast<std::size_t>(data.size())), &junk);
  if (!junk.empty()) Say("not a dial command: " + Shown(junk));
  for (const std::string& number : numbers) {
    if (number.empty()) {
      Say("dial (no number): no call");
      continue;
    }
    Say("dial " + NumberForTerminal(number));
    pending_.push_back(number);
  }
  if (numbers.empty()) return;
  dialsAwaitingReport_ += static_cast<int>(numbers.size());
  CallOffDropAfterHangUp();
  if (!inCall_) NextCall();
}

// ---- Calls ---------------------------------------------------------------

void Phone::NextCall() {
  if (pending_.empty() || leaving_ || inCall_) return;
  pending_.pop_front();
  inCall_ = true;
  const bool lastCall = options_.calls > 0 && callsStarted_ + 1 >= options_.calls;
  plan_ = options_.chaos.on ? ChaosCall(options_, callsStarted_, lastCall) : PlainCall(options_);
  ++callsStarted_;
  step_ = 0;
  if (plan_.stray) {
    const StrayPlan stray = *plan_.stray;
    QTimer::singleShot(stray.openAfterMs, &anchor_, [this, stray] { OpenStray(stray); });
  }
  ScheduleStep();
}

void Phone::ScheduleStep() {
  if (step_ == plan_.steps.size()) {
    EndCall();
    return;
  }
  QTimer::singleShot(plan_.steps[step_].delayMs, &anchor_, [this] { RunStep(); });
}

void Phone::RunStep() {
  // Without a live connection (a drop, then a new one on its way) the call
  // goes on once the new connection is up, as a phone's call would.
  if (!liveConnected_) {
    stepParked_ = true;
    return;
  }
  const Step& step = plan_.steps[step_];
  for (const std::string& event : step.events) Say(event);
  if (step.leaves) {
    Say("leaves mid-call");
    Leave();
    return;
  }
  if (step.drop) {
    if (dialsAwaitingReport_ > 0)
      Say("chaos drop skipped: a dial has had no report yet");
    else
      Drop(*step.drop);
  } else {
    live_->write(step.bytes.data(), static_cast<qint64>(step.bytes.size()));
    live_->flush();
    Say("sent " + Shown(step.bytes));
    if (step.endsReport) dialsAwaitingReport_ = 0;
  }
  ++step_;
  ScheduleStep();
}

void Phone::EndCall() {
  inCall_ = false;
  ++callsEnded_;
  Say("call " + std::to_string(callsEnded_) + " ended");
  if (options_.calls > 0 && callsEnded_ >= options_.calls) {
    Leave();
    return;
  }
  if (plan_.dropAfterHangUp && pending_.empty() && dialsAwaitingReport_ == 0)
    ArmDropAfterHangUp(*plan_.dropAfterHangUp);
  NextCall();
}

void Phone::Leave() {
  leaving_ = true;
  QTimer::singleShot(options_.lingerMs, &anchor_, [this] {
    for (const QPointer<QTcpSocket>& other : others_)
      if (other) other->abort();
    others_.clear();
    if (!liveConnected_) {
      End(kExitOk);
      return;
    }
    closing_ = true;
    live_->disconnectFromHost();  // after what is queued has gone out
  });
}

// ---- Chaos: drops and strays ---------------------------------------------

// The drop after a hang-up waits until the last write has had time to be
// read; a dial that comes meanwhile is the next call, so the drop is off.
void Phone::ArmDropAfterHangUp(const DropPlan& drop) {
  dropAfterHangUp_ = drop;
  dropTimer_.start(options_.chaos.settleMs);
}

void Phone::CallOffDropAfterHangUp() {
  if (!dropAfterHangUp_) return;
  Say(std::string("chaos drop ") + DropName(dropAfterHangUp_->kind) +
      " called off: a dial came first");
  dropAfterHangUp_.reset();
  dropTimer_.stop();
}

void Phone::Drop(const DropPlan& drop) {
  QTcpSocket* old = live_;
  live_ = nullptr;
  liveConnected_ = false;
  QObject::disconnect(old, nullptr, &anchor_, nullptr);
  Say(std::string("chaos drop ") + DropName(drop.kind));
  switch (drop.kind) {
    case DropKind::Close:
      ReportLost(DrainUnread(*old), "dropped");
      CloseWhenWritten(old);
      break;
    case DropKind::Rst:
      ReportLost(DrainUnread(*old), "dropped");
      Reset(*old);
      old->deleteLater();
      break;
    case DropKind::Silent:
      Abandon(old, drop.resetMs);
      break;
  }
  QTimer::singleShot(drop.reconnectMs, &anchor_, [this] { Connect(); });
}

// A phone gone from the network without a word: what the PC still sends is
// read by no one, until the PC's keepalive would find the connection dead,
// which the reset stands in for.
void Phone::Abandon(QTcpSocket* socket, int resetMs) {
  others_.emplace_back(socket);
  QObject::connect(socket, &QTcpSocket::readyRead, &anchor_, [this, socket] {
    const QByteArray data = socket->readAll();
    ReportLost(std::string_view(data.constData(), static_cast<std::size_t>(data.size())), "silent");
  });
  QTimer::singleShot(resetMs, socket, [this, socket] {
    ReportLost(DrainUnread(*socket), "silent");
    Say("chaos silent connection reset");
    Reset(*socket);
    socket->deleteLater();
  });
}

// A second connection that reads nothing of use: what the PC sends there
// never reaches the phone.
void Phone::OpenStray(const StrayPlan& stray) {
  if (leaving_) return;
  const int number = ++strays_;
  QTcpSocket* socket = NewSocket();
  if (done_) return;
  others_.emplace_back(socket);
  QObject::connect(socket, &QTcpSocket::connected, &anchor_, [this, socket, number, stray] {
    Say("chaos stray " + std::to_string(number) + " open");
    QTimer::singleShot(stray.lifeMs, socket,
                       [this, socket, number, stray] { CloseStray(socket, number, stray.reset); });
  });
  QObject::connect(socket, &QTcpSocket::readyRead, &anchor_, [this, socket] {
    const QByteArray data = socket->readAll();
    ReportLost(std::string_view(data.constData(), static_cast<std::size_t>(data.size())), "stray");
  });
  QObject::connect(socket, &QTcpSocket::errorOccurred, &anchor_, [this, socket, number] {
    if (socket->state() == QAbstractSocket::ConnectedState) return;
    Say("chaos stray " + std::to_string(number) + " gone: " + socket->errorString().toStdString());
    socket->deleteLater();
  });
  socket->connectToHost(QHostAddress(options_.host), static_cast<quint16>(options_.port));
}

void Phone::CloseStray(QTcpSocket* socket, int number, bool reset) {
  QObject::disconnect(socket, nullptr, &anchor_, nullptr);
  ReportLost(DrainUnread(*socket), "stray");
  Say("chaos stray " + std::to_string(number) + " closed" + (reset ? " (rst)" : ""));
  if (reset) {
    Reset(*socket);
    socket->deleteLater();
  } else {
    CloseWhenWritten(socket);
  }
}

}  // namespace phonesim
