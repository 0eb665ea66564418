/*
 * Carries the adb link's connections to the adb server on the local host as QTcpSockets keyed by
 * connection id. Each socket notice becomes an event passed to the program's Handle. The program
 * drives this class through Open, Send and Close. Forget drops a socket without telling the
 * program, while Closed first passes on the bytes still waiting and then reports AdbClosed. A
 * timer posts AdbTick, and StartDetachedProgram launches a background process with its standard
 * streams on the null device.
 */
#include "qt/adb_connections.h"

#include <QHostAddress>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>

namespace dialer {

AdbConnections::AdbConnections(DialerProgram& core, std::uint16_t port, QObject* parent)
    : QObject(parent), core_(core), port_(port) {
  tick_.setInterval(static_cast<int>(adb::AdbLink::kTickPeriodMs));
  QObject::connect(&tick_, &QTimer::timeout, this,
                   [this] { core_.Handle(events::AdbTick{clock_.elapsed()}); });
}

AdbConnections::~AdbConnections() {
  // The program is told first. Forget then erases each entry, so the loop ends once the map is
  // empty.
  core_.StopUsingAdbServer();
  while (!sockets_.empty()) Forget(sockets_.begin()->first);
}

void AdbConnections::Start() {
  clock_.start();
  tick_.start();
}

void AdbConnections::Open(adb::ConnectionId id) {
  auto* socket = new QTcpSocket(this);
  sockets_[id] = socket;
  QObject::connect(socket, &QTcpSocket::connected, this,
                   [this, id] { core_.Handle(events::AdbConnected{id}); });
  QObject::connect(socket, &QTcpSocket::readyRead, this, [this, id, socket] {
    // The program may close this very socket while it handles the bytes.
    while (sockets_.count(id) != 0 && socket->bytesAvailable() > 0) {
      // Each read takes at most 64 KiB, so one AdbBytes event never carries more than that.
      const QByteArray bytes = socket->read(64 * 1024);
      core_.Handle(events::AdbBytes{
          id, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))});
    }
  });
  QObject::connect(socket, &QTcpSocket::disconnected, this, [this, id] { Closed(id); });
  // A socket can report both an error and a disconnection; on the second report Closed finds no
  // entry and does nothing.
  QObject::connect(socket, &QTcpSocket::errorOccurred, this, [this, id] { Closed(id); });
  socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port_);
}

void AdbConnections::Send(adb::ConnectionId id, std::string_view bytes) {
  const auto found = sockets_.find(id);
  // Bytes for an id with no socket are dropped.
  if (found == sockets_.end()) return;
  found->second->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void AdbConnections::Close(adb::ConnectionId id) { Forget(id); }

void AdbConnections::Forget(adb::ConnectionId id) {
  const auto found = sockets_.find(id);
  if (found == sockets_.end()) return;
  QTcpSocket* socket = found->second;
  sockets_.erase(found);
  // The socket's signals are cut off first, so the abort raises no notice and no event follows for
  // this id. Deletion is deferred because this may run inside one of the socket's own signals.
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

void AdbConnections::Closed(adb::ConnectionId id) {
  const auto found = sockets_.find(id);
  if (found == sockets_.end()) return;
  // Bytes that came with the close are the end of a shell's output.
  QTcpSocket* socket = found->second;
  while (sockets_.count(id) != 0 && socket->bytesAvailable() > 0) {
    const QByteArray bytes = socket->read(64 * 1024);
    core_.Handle(events::AdbBytes{
        id, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))});
  }
  // If the program closed the socket while it handled those bytes, it already knows, so no
  // AdbClosed is sent.
  if (sockets_.count(id) == 0) return;
  Forget(id);
  core_.Handle(events::AdbClosed{id});
}

bool StartDetachedProgram(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments) {
  std::error_code error;
  // A missing program, or an error while checking for it, gives false before anything is started.
  if (!std::filesystem::is_regular_file(program, error)) return false;
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.setProgram(QString::fromStdU16String(program.u16string()));
  process.setArguments(list);
  // A server outlives the program: it must not hold the program's own output
  // open (a terminal's, or a test's pipe that waits for its end).
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  // The QProcess only describes the launch; the detached process goes on after it is destroyed.
  return process.startDetached();
}

}  // namespace dialer
