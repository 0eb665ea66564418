// The adb link's connections to the adb server on 127.0.0.1 on Windows
// Sockets, their notices and the link's 100 ms tick arriving as messages to a
// message-only window of their own, so all of it runs on the GUI thread and
// enters the program through its door.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/adb/adb_link.h"
#include "core/program/dialer_program.h"
#include "win32/owned_socket.h"

namespace dialer::win32 {

class AdbConnections final : public adb::ServerConnections {
 public:
  // Throws when its window cannot be made.
  AdbConnections(DialerProgram& core, std::uint16_t port);
  ~AdbConnections() override;
  AdbConnections(const AdbConnections&) = delete;
  AdbConnections& operator=(const AdbConnections&) = delete;

  void Open(adb::ConnectionId id) override;
  void Send(adb::ConnectionId id, std::string_view bytes) override;
  void Close(adb::ConnectionId id) override;

  // Starts the tick; the program's adb link is expected to be in place.
  void Start();

 private:
  struct Connection {
    OwnedSocket socket;
    std::string pending;
    bool connected = false;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnNotice(SOCKET socket, LPARAM notice);
  // Reads what the socket has; false once the connection is gone.
  bool Read(adb::ConnectionId id);
  void Flush(Connection& connection);
  void Lost(adb::ConnectionId id);

  DialerProgram& core_;
  std::uint16_t port_;
  HWND window_ = nullptr;
  std::map<adb::ConnectionId, Connection> connections_;
};

// Starts the program with the arguments, without a window and without
// waiting; false when it is not there or cannot be started.
bool StartDetachedProgram(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments);

}  // namespace dialer::win32
