// A phone for the contract tests: a plain TCP client on 127.0.0.1 that sends
// when told and reads only when asked, so it can also stop reading.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <string>
#include <string_view>

#include "core/link/link_policy.h"

namespace dialer::contract {

class TestPeer {
 public:
  explicit TestPeer(std::uint16_t port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // The server's system completes the connection without its program.
    connected_ = connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    sockaddr_in own{};
    Length length = sizeof own;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&own), &length);
    name_ = ClientName(ntohl(own.sin_addr.s_addr), ntohs(own.sin_port));
#ifdef _WIN32
    u_long on = 1;
    ioctlsocket(socket_, FIONBIO, &on);
#else
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
#endif
  }
  ~TestPeer() { Close(); }
  TestPeer(const TestPeer&) = delete;
  TestPeer& operator=(const TestPeer&) = delete;

  bool Connected() const { return connected_; }
  // How the server should name this connection.
  const Text& Name() const { return name_; }
  void Send(std::string_view bytes) {
    send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
  }
  // Whatever has arrived so far, without waiting.
  Text TakeReceived() {
    Text got;
    char buffer[4096];
    for (;;) {
      const auto n = recv(socket_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  void Close() {
    if (closed_) return;
    closed_ = true;
#ifdef _WIN32
    closesocket(socket_);
#else
    ::close(socket_);
#endif
  }

 private:
#ifdef _WIN32
  using Length = int;
  SOCKET socket_ = INVALID_SOCKET;
#else
  using Length = socklen_t;
  int socket_ = -1;
#endif
  bool connected_ = false;
  bool closed_ = false;
  Text name_;
};

}  // namespace dialer::contract
