// 服务器1 on Windows Sockets: every IPv4 interface, any number of connections,
// and every notice (accept, read, write, close) a message to the main window,
// so all of it runs on the GUI thread. It knows nothing of what the bytes mean.
#pragma once

#include <winsock2.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/text/text.h"

namespace dialer::win32 {

// What the server tells; each call may run a nested message loop (a box), in
// which further notices of the server are handled.
class LinkEvents {
 public:
  virtual ~LinkEvents() = default;
  virtual void ClientEntered(std::string_view client) = 0;
  virtual void DataArrived(std::string_view client, std::string_view bytes) = 0;
  virtual void ClientLeft(std::string_view client) = 0;
};

// Where the notices go: the window, the two messages it forwards back to
// OnListenerNotice and OnConnectionNotice, and a timer ID of its own that it
// forwards to ResumeAccepting.
struct NoticeTarget {
  HWND window = nullptr;
  UINT listenerMessage = 0;
  UINT connectionMessage = 0;
  UINT_PTR retryTimer = 0;
};

class PhoneLinkServer {
 public:
  // Most bytes taken from one connection per read notice: a peer that sends
  // faster than we decode waits in the system's buffers, not in ours.
  static constexpr int kReadChunk = 64 * 1024;
  // Most bytes waiting to go out to one connection. A peer that stops reading
  // gets its sends refused beyond this instead of growing our memory.
  static constexpr std::size_t kWriteBacklog = 1024 * 1024;
  // How long accepting rests after the system ran out of sockets or buffers;
  // a connection of ours closing ends the rest early.
  static constexpr UINT kAcceptRetryMs = 1000;
  // A phone that left the Wi-Fi without closing is probed after this much
  // silence, and then at this interval (Windows sends ten probes).
  static constexpr ULONG kKeepAliveIdleMs = 20 * 1000;
  static constexpr ULONG kKeepAliveIntervalMs = 13 * 1000;
  // Sent bytes left unacknowledged this long end the connection.
  static constexpr DWORD kMaxRetransmitSeconds = 60;

  PhoneLinkServer(NoticeTarget target, LinkEvents& events);
  // Closes every connection without ClientLeft.
  ~PhoneLinkServer();
  PhoneLinkServer(const PhoneLinkServer&) = delete;
  PhoneLinkServer& operator=(const PhoneLinkServer&) = delete;

  // Listens on 0.0.0.0 at the port. A failure (the port taken, say) leaves
  // the server without a listening socket and says nothing.
  bool Listen(unsigned short port);
  bool IsListening() const { return listener_ != INVALID_SOCKET; }
  // Every connection closed without ClientLeft, and the listening socket.
  void Close();

  void OnListenerNotice(WPARAM socket, LPARAM notice);
  void OnConnectionNotice(WPARAM socket, LPARAM notice);
  void ResumeAccepting();

  // Hands the bytes to the connection whose client address equals the given
  // one byte for byte. Never waits: what the system does not take at once
  // waits here and goes out on the write notice. False for an unknown
  // address, a broken connection, or when kWriteBacklog would be passed.
  bool Send(std::string_view client, std::string_view bytes);

  std::size_t ConnectionCount() const { return connections_.size(); }

 private:
  struct Connection {
    SOCKET socket = INVALID_SOCKET;
    Text client;
    std::string pending;  // bytes the system has not taken yet
  };

  void AcceptOne();
  void RestAccepting();
  void Take(SOCKET socket, const sockaddr_in& peer);
  void ReadFrom(SOCKET socket);
  void CloseFrom(SOCKET socket);
  bool Flush(Connection& connection);
  Connection* Find(SOCKET socket);
  Connection* Find(std::string_view client);
  void Forget(SOCKET socket);

  NoticeTarget target_;
  LinkEvents& events_;
  SOCKET listener_ = INVALID_SOCKET;
  bool resting_ = false;
  std::vector<Connection> connections_;  // in order of acceptance
};

}  // namespace dialer::win32
