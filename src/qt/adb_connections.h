// The adb link's connections to the adb server on 127.0.0.1, as QTcpSockets
// on the GUI thread, and the link's 100 ms tick. Every socket event enters
// the program through its door.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <map>

#include "core/adb/adb_link.h"
#include "core/program/dialer_program.h"

class QTcpSocket;

namespace dialer {

class AdbConnections final : public QObject, public adb::ServerConnections {
 public:
  AdbConnections(DialerProgram& core, std::uint16_t port, QObject* parent);
  ~AdbConnections() override;

  void Open(adb::ConnectionId id) override;
  void Send(adb::ConnectionId id, std::string_view bytes) override;
  void Close(adb::ConnectionId id) override;

  // Starts the tick; the program's adb link is expected to be in place.
  void Start();

 private:
  // Ends the socket's life without another event for its id.
  void Forget(adb::ConnectionId id);
  void Closed(adb::ConnectionId id);

  DialerProgram& core_;
  std::uint16_t port_;
  std::map<adb::ConnectionId, QTcpSocket*> sockets_;
  QTimer tick_;
  QElapsedTimer clock_;
};

// Starts the program in the background; false when it cannot be started.
bool StartDetachedProgram(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments);

}  // namespace dialer
