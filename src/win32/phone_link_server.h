// 服务器1 on Windows Sockets: every IPv4 interface, any number of connections,
// and every notice (accept, read, write, close) a message to the main window,
// so all of it runs on the GUI thread. It knows nothing of what the bytes mean.
#pragma once

#include <winsock2.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/link/link_policy.h"
#include "core/text/text.h"
#include "win32/owned_socket.h"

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
  // The reads, bounds and timings follow the policy.
  PhoneLinkServer(NoticeTarget target, LinkEvents& events, const LinkPolicy& policy = kLinkPolicy);
  // Closes every connection without ClientLeft.
  ~PhoneLinkServer();
  PhoneLinkServer(const PhoneLinkServer&) = delete;
  PhoneLinkServer& operator=(const PhoneLinkServer&) = delete;

  // Listens on 0.0.0.0 at the port (0: any free port). False when it cannot
  // (the port taken, say): the server is left without a listening socket,
  // and ListenError says why.
  bool Listen(unsigned short port);
  bool IsListening() const { return static_cast<bool>(listener_); }
  const std::string& ListenError() const { return listenError_; }
  // The port actually listened on; 0 without a listening socket.
  unsigned short Port() const;
  // Every connection closed without ClientLeft, and the listening socket.
  void Close();

  void OnListenerNotice(WPARAM socket, LPARAM notice);
  void OnConnectionNotice(WPARAM socket, LPARAM notice);
  void ResumeAccepting();

  // Hands the bytes to the connection whose client address equals the given
  // one byte for byte. Never waits: what the system does not take at once
  // waits here and goes out on the write notice. False for an empty or
  // unknown address, a broken connection, or when the policy's send backlog
  // would be passed. No bytes to send is true.
  bool Send(std::string_view client, std::string_view bytes);

  std::size_t ConnectionCount() const { return connections_.size(); }
  // The keepalive the system took for the named connection (the system has
  // no way to read it back); all zero when it refused it or there is none.
  KeepAliveTimings KeepAliveOf(std::string_view client) const;

 private:
  struct Connection {
    OwnedSocket socket;
    Text client;
    std::string pending;  // bytes the system has not taken yet
    KeepAliveTimings keepAlive;
  };

  void AcceptOne();
  void RestAccepting();
  void Take(OwnedSocket socket, const sockaddr_in& peer);
  void ReadFrom(SOCKET socket);
  void CloseFrom(SOCKET socket);
  bool Flush(Connection& connection);
  // The read size as one call of the system takes it.
  int ChunkSize() const;
  Connection* Find(SOCKET socket);
  Connection* Find(std::string_view client);
  // Drops the connection from the list; its socket stays open with the caller.
  OwnedSocket Forget(SOCKET socket);

  NoticeTarget target_;
  LinkEvents& events_;
  LinkPolicy policy_;
  OwnedSocket listener_;
  std::string listenError_;
  bool resting_ = false;
  std::vector<Connection> connections_;  // in order of acceptance
};

}  // namespace dialer::win32
