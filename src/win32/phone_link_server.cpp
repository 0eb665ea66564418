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

// Returns the keepalive the system took; nothing when it refused it.
KeepAliveTimings WatchForDeadPeer(SOCKET socket, const LinkPolicy& policy) {
  const BOOL on = TRUE;
  setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on);
  // Windows sends its own number of probes whatever we ask (older systems let
  // us choose only the idle time and the interval).
  const KeepAliveTimings timings =
      KeepAliveFor(policy.deadPeerSeconds, policy.fixedKeepAliveProbes);
  tcp_keepalive values{1, static_cast<ULONG>(timings.idleSeconds) * 1000,
                       static_cast<ULONG>(timings.intervalSeconds) * 1000};
  DWORD returned = 0;
  const bool taken = WSAIoctl(socket, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0,
                              &returned, nullptr, nullptr) == 0;
  // Keepalive stays quiet while sent bytes wait for their acknowledgement; a
  // dial command to a vanished phone would otherwise be retried for minutes.
  const DWORD seconds = static_cast<DWORD>(policy.deadPeerSeconds);
  setsockopt(socket, IPPROTO_TCP, kTcpMaxRetransmitTime, reinterpret_cast<const char*>(&seconds),
             sizeof seconds);
  return taken ? timings : KeepAliveTimings{};
}

std::string SocketError(const char* step) {
  return std::string(step) + " failed with Windows Sockets error " +
         std::to_string(WSAGetLastError());
}

}  // namespace

PhoneLinkServer::PhoneLinkServer(NoticeTarget target, LinkEvents& events, const LinkPolicy& policy)
    : target_(target), events_(events), policy_(policy) {}

PhoneLinkServer::~PhoneLinkServer() { Close(); }

bool PhoneLinkServer::Listen(unsigned short port) {
  Close();
  listenError_.clear();
  OwnedSocket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), target_.window);
  if (!socket) {
    listenError_ = SocketError("socket");
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  // Exclusive, so no other program can bind the same port over ours.
  const BOOL on = TRUE;
  setsockopt(socket.Get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
             sizeof on);
  if (bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    listenError_ = SocketError("bind");
    return false;
  }
  if (listen(socket.Get(), SOMAXCONN) != 0) {
    listenError_ = SocketError("listen");
    return false;
  }
  if (WSAAsyncSelect(socket.Get(), target_.window, target_.listenerMessage, FD_ACCEPT) != 0) {
    listenError_ = SocketError("WSAAsyncSelect");
    return false;
  }
  listener_ = std::move(socket);
  return true;
}

unsigned short PhoneLinkServer::Port() const {
  sockaddr_in address{};
  int length = sizeof address;
  if (!listener_ ||
      getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 0;
  return ntohs(address.sin_port);
}

void PhoneLinkServer::Close() {
  // The peers see their connections closed; the program hears nothing of it.
  std::vector<Connection> connections = std::move(connections_);
  connections_.clear();
  connections.clear();
  listener_.Reset();
  if (resting_) KillTimer(target_.window, target_.retryTimer);
  resting_ = false;
}

void PhoneLinkServer::OnListenerNotice(WPARAM socket, LPARAM notice) {
  if (!listener_ || static_cast<SOCKET>(socket) != listener_.Get()) return;
  if (WSAGETSELECTEVENT(notice) == FD_ACCEPT) AcceptOne();
}

void PhoneLinkServer::AcceptOne() {
  // One per notice: accept asks the system to post the notice again while
  // more connections wait, so other messages get their turn in between.
  sockaddr_in peer{};
  int peerLength = sizeof peer;
  OwnedSocket socket(accept(listener_.Get(), reinterpret_cast<sockaddr*>(&peer), &peerLength),
                     target_.window);
  if (socket) {
    Take(std::move(socket), peer);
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
  if (!listener_) return;
  WSAAsyncSelect(listener_.Get(), target_.window, 0, 0);
  resting_ = true;
  SetTimer(target_.window, target_.retryTimer, static_cast<UINT>(policy_.acceptPauseMs), nullptr);
}

void PhoneLinkServer::ResumeAccepting() {
  if (!resting_) return;
  resting_ = false;
  KillTimer(target_.window, target_.retryTimer);
  // Asking again posts a notice at once when a connection is waiting.
  if (listener_)
    WSAAsyncSelect(listener_.Get(), target_.window, target_.listenerMessage, FD_ACCEPT);
}

void PhoneLinkServer::Take(OwnedSocket socket, const sockaddr_in& peer) {
  if (peer.sin_family != AF_INET ||
      WSAAsyncSelect(socket.Get(), target_.window, target_.connectionMessage,
                     FD_READ | FD_WRITE | FD_CLOSE) != 0)
    return;
  const KeepAliveTimings keepAlive = WatchForDeadPeer(socket.Get(), policy_);
  Text client = ClientName(ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port));
  connections_.push_back(Connection{std::move(socket), client, {}, keepAlive});
  events_.ClientEntered(client);
}

void PhoneLinkServer::OnConnectionNotice(WPARAM socket, LPARAM notice) {
  if (!listener_) return;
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
  std::string bytes(policy_.readChunk, '\0');
  const int got = recv(socket, bytes.data(), ChunkSize(), 0);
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
  // What the peer sent before it closed still counts (its last report). A
  // closed connection reads 0 or an error, a live one that reuses the handle
  // says it would block.
  std::string bytes(policy_.readChunk, '\0');
  for (int chunk = 0; chunk < policy_.readChunksAtClose; ++chunk) {
    if (Find(socket) == nullptr) return;
    const int got = recv(socket, bytes.data(), ChunkSize(), 0);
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
  OwnedSocket closing = Forget(socket);
  events_.ClientLeft(client);
  // Not before the handler is done with the event; then its socket is free.
  closing.Reset();
  if (resting_) ResumeAccepting();
}

bool PhoneLinkServer::Send(std::string_view client, std::string_view bytes) {
  Connection* connection = client.empty() ? nullptr : Find(client);
  const std::size_t waiting = connection == nullptr ? 0 : connection->pending.size();
  switch (DecideSend(client, connection != nullptr, waiting, bytes.size(), policy_)) {
    case SendDecision::Done:
      return true;
    case SendDecision::Refuse:
      return false;
    case SendDecision::Queue:
      break;
  }
  connection->pending.append(bytes);
  return Flush(*connection);
}

int PhoneLinkServer::ChunkSize() const { return static_cast<int>(policy_.ChunkPerCall()); }

bool PhoneLinkServer::Flush(Connection& connection) {
  std::size_t sent = 0;
  bool ok = true;
  while (sent < connection.pending.size()) {
    const std::size_t left = connection.pending.size() - sent;
    const int piece =
        left > static_cast<std::size_t>(ChunkSize()) ? ChunkSize() : static_cast<int>(left);
    const int wrote = send(connection.socket.Get(), connection.pending.data() + sent, piece, 0);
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
    if (connection.socket.Get() == socket) return &connection;
  return nullptr;
}

PhoneLinkServer::Connection* PhoneLinkServer::Find(std::string_view client) {
  for (Connection& connection : connections_)
    if (connection.client == client) return &connection;
  return nullptr;
}

KeepAliveTimings PhoneLinkServer::KeepAliveOf(std::string_view client) const {
  for (const Connection& connection : connections_)
    if (connection.client == client) return connection.keepAlive;
  return {};
}

OwnedSocket PhoneLinkServer::Forget(SOCKET socket) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (it->socket.Get() == socket) {
      OwnedSocket owned = std::move(it->socket);
      connections_.erase(it);
      return owned;
    }
  }
  return {};
}

}  // namespace dialer::win32
