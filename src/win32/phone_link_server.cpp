#include "win32/phone_link_server.h"

#include <ws2tcpip.h>
// after winsock2.h
#include <mstcpip.h>

#include <string>
#include <utility>

namespace dialer::win32 {
namespace {

// IPPROTO_TCP option of Windows Vista on; mingw's headers lack it.
constexpr int kTcpMaxRetransmitTime = 5;

// A close notice for a socket whose handle was reused by a later connection
// must not end that one: a closed connection reads 0 or an error, a live one
// with nothing waiting says it would block. At most this many chunks are
// read after a close notice.
constexpr int kReadChunksAtClose = 16;

void WatchForDeadPeer(SOCKET socket) {
  const BOOL on = TRUE;
  setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on);
  tcp_keepalive values{1, PhoneLinkServer::kKeepAliveIdleMs, PhoneLinkServer::kKeepAliveIntervalMs};
  DWORD returned = 0;
  WSAIoctl(socket, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr,
           nullptr);
  // Keepalive stays quiet while sent bytes wait for their acknowledgement; a
  // dial command to a vanished phone would otherwise be retried for minutes.
  const DWORD seconds = PhoneLinkServer::kMaxRetransmitSeconds;
  setsockopt(socket, IPPROTO_TCP, kTcpMaxRetransmitTime, reinterpret_cast<const char*>(&seconds),
             sizeof seconds);
}

void CloseSocket(SOCKET socket, HWND window) {
  // No more notices; those already queued find the socket gone.
  WSAAsyncSelect(socket, window, 0, 0);
  closesocket(socket);
}

}  // namespace

PhoneLinkServer::PhoneLinkServer(NoticeTarget target, LinkEvents& events)
    : target_(target), events_(events) {}

PhoneLinkServer::~PhoneLinkServer() { Close(); }

bool PhoneLinkServer::Listen(unsigned short port) {
  Close();
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  // Exclusive, so no other program can bind the same port over ours.
  const BOOL on = TRUE;
  setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
             sizeof on);
  if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(socket, SOMAXCONN) != 0 ||
      WSAAsyncSelect(socket, target_.window, target_.listenerMessage, FD_ACCEPT) != 0) {
    closesocket(socket);
    return false;
  }
  listener_ = socket;
  return true;
}

void PhoneLinkServer::Close() {
  // The peers see their connections closed; the program hears nothing of it.
  std::vector<Connection> connections = std::move(connections_);
  connections_.clear();
  for (const Connection& connection : connections) CloseSocket(connection.socket, target_.window);
  if (listener_ != INVALID_SOCKET) {
    CloseSocket(listener_, target_.window);
    listener_ = INVALID_SOCKET;
  }
  if (resting_) KillTimer(target_.window, target_.retryTimer);
  resting_ = false;
}

void PhoneLinkServer::OnListenerNotice(WPARAM socket, LPARAM notice) {
  if (listener_ == INVALID_SOCKET || static_cast<SOCKET>(socket) != listener_) return;
  if (WSAGETSELECTEVENT(notice) == FD_ACCEPT) AcceptOne();
}

void PhoneLinkServer::AcceptOne() {
  // One per notice: accept asks the system to post the notice again while
  // more connections wait, so other messages get their turn in between.
  sockaddr_in peer{};
  int peerLength = sizeof peer;
  const SOCKET socket = accept(listener_, reinterpret_cast<sockaddr*>(&peer), &peerLength);
  if (socket != INVALID_SOCKET) {
    Take(socket, peer);
    return;
  }
  switch (WSAGetLastError()) {
    case WSAEWOULDBLOCK:
    case WSAECONNRESET:
    case WSAEINTR:
      return;
    case WSAEMFILE:
    case WSAENOBUFS:
    default:
      // Trying again at once would only spin; phones wait in the backlog.
      RestAccepting();
      return;
  }
}

void PhoneLinkServer::RestAccepting() {
  if (listener_ == INVALID_SOCKET) return;
  WSAAsyncSelect(listener_, target_.window, 0, 0);
  resting_ = true;
  SetTimer(target_.window, target_.retryTimer, kAcceptRetryMs, nullptr);
}

void PhoneLinkServer::ResumeAccepting() {
  if (!resting_) return;
  resting_ = false;
  KillTimer(target_.window, target_.retryTimer);
  // Asking again posts a notice at once when a connection is waiting.
  if (listener_ != INVALID_SOCKET)
    WSAAsyncSelect(listener_, target_.window, target_.listenerMessage, FD_ACCEPT);
}

void PhoneLinkServer::Take(SOCKET socket, const sockaddr_in& peer) {
  char dotted[INET_ADDRSTRLEN] = {};
  if (peer.sin_family != AF_INET ||
      inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted) == nullptr ||
      WSAAsyncSelect(socket, target_.window, target_.connectionMessage,
                     FD_READ | FD_WRITE | FD_CLOSE) != 0) {
    CloseSocket(socket, target_.window);
    return;
  }
  WatchForDeadPeer(socket);
  Text client = std::string(dotted) + ":" + std::to_string(ntohs(peer.sin_port));
  connections_.push_back(Connection{socket, client, {}});
  events_.ClientEntered(client);
}

void PhoneLinkServer::OnConnectionNotice(WPARAM socket, LPARAM notice) {
  if (listener_ == INVALID_SOCKET) return;
  const SOCKET handle = static_cast<SOCKET>(socket);
  switch (WSAGETSELECTEVENT(notice)) {
    case FD_READ:
      ReadFrom(handle);
      return;
    case FD_WRITE:
      if (Connection* connection = Find(handle)) Flush(*connection);
      return;
    case FD_CLOSE:
      CloseFrom(handle);
      return;
    default:
      return;
  }
}

void PhoneLinkServer::ReadFrom(SOCKET socket) {
  if (Find(socket) == nullptr) return;
  std::string bytes(kReadChunk, '\0');
  const int got = recv(socket, bytes.data(), kReadChunk, 0);
  // Nothing (a stale notice), an error or the peer's close: the close notice
  // follows where there is one.
  if (got <= 0) return;
  bytes.resize(static_cast<std::size_t>(got));
  const Connection* connection = Find(socket);
  if (connection == nullptr) return;
  const Text client = connection->client;
  events_.DataArrived(client, bytes);
}

void PhoneLinkServer::CloseFrom(SOCKET socket) {
  // What the peer sent before it closed still counts (its last report).
  std::string bytes(kReadChunk, '\0');
  for (int chunk = 0; chunk < kReadChunksAtClose; ++chunk) {
    if (Find(socket) == nullptr) return;
    const int got = recv(socket, bytes.data(), kReadChunk, 0);
    // A live connection that reuses the handle: the notice was not its own.
    if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return;
    if (got <= 0) break;
    const Connection* connection = Find(socket);
    if (connection == nullptr) return;
    const Text client = connection->client;
    events_.DataArrived(client, std::string_view(bytes.data(), static_cast<std::size_t>(got)));
  }

  const Connection* connection = Find(socket);
  if (connection == nullptr) return;
  const Text client = connection->client;
  Forget(socket);
  events_.ClientLeft(client);
  // Not before the handler is done with the event.
  CloseSocket(socket, target_.window);
  // Its socket is free now.
  if (resting_) ResumeAccepting();
}

bool PhoneLinkServer::Send(std::string_view client, std::string_view bytes) {
  if (client.empty()) return false;
  Connection* connection = Find(client);
  if (connection == nullptr) return false;
  if (bytes.empty()) return true;
  if (connection->pending.size() + bytes.size() > kWriteBacklog) return false;
  connection->pending.append(bytes);
  return Flush(*connection);
}

bool PhoneLinkServer::Flush(Connection& connection) {
  std::size_t sent = 0;
  bool ok = true;
  while (sent < connection.pending.size()) {
    const std::size_t left = connection.pending.size() - sent;
    const int piece =
        left > static_cast<std::size_t>(kReadChunk) ? kReadChunk : static_cast<int>(left);
    const int wrote = send(connection.socket, connection.pending.data() + sent, piece, 0);
    if (wrote > 0) {
      sent += static_cast<std::size_t>(wrote);
      continue;
    }
    // Would block: the write notice brings the rest. Anything else: the
    // connection is broken and its close notice follows.
    ok = wrote == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK;
    if (!ok) {
      connection.pending.clear();
      return false;
    }
    break;
  }
  connection.pending.erase(0, sent);
  return ok;
}

PhoneLinkServer::Connection* PhoneLinkServer::Find(SOCKET socket) {
  for (Connection& connection : connections_)
    if (connection.socket == socket) return &connection;
  return nullptr;
}

PhoneLinkServer::Connection* PhoneLinkServer::Find(std::string_view client) {
  for (Connection& connection : connections_)
    if (connection.client == client) return &connection;
  return nullptr;
}

void PhoneLinkServer::Forget(SOCKET socket) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (it->socket == socket) {
      connections_.erase(it);
      return;
    }
  }
}

}  // namespace dialer::win32
