#include "link/dead_peer_watch.h"

#include <QTcpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
// after winsock2.h
#include <mstcpip.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace dialer {
namespace {

// A third of the time in silence, then probes every sixth of it, three of them.
constexpr int kProbes = 3;

}  // namespace

void WatchForDeadPeer(QTcpSocket& socket, int seconds) {
  socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
  const int idle = seconds / 3;
  const int interval = (seconds - idle) / kProbes;
#ifdef Q_OS_WIN
  // Windows sends ten probes of its own; only the timings can be set.
  tcp_keepalive values{1, static_cast<ULONG>(idle) * 1000, static_cast<ULONG>(interval) * 1000};
  DWORD returned = 0;
  WSAIoctl(static_cast<SOCKET>(socket.socketDescriptor()), SIO_KEEPALIVE_VALS, &values,
           sizeof values, nullptr, 0, &returned, nullptr, nullptr);
#else
  const int fd = static_cast<int>(socket.socketDescriptor());
  const auto set = [fd](int level, int option, int value) {
    setsockopt(fd, level, option, &value, sizeof value);
  };
#ifdef TCP_KEEPIDLE
  set(IPPROTO_TCP, TCP_KEEPIDLE, idle);
#endif
#ifdef TCP_KEEPINTVL
  set(IPPROTO_TCP, TCP_KEEPINTVL, interval);
#endif
#ifdef TCP_KEEPCNT
  set(IPPROTO_TCP, TCP_KEEPCNT, kProbes);
#endif
#ifdef TCP_USER_TIMEOUT
  // Keepalive stays quiet while sent bytes wait for their acknowledgement; a
  // dial command to a vanished phone would otherwise be retried for minutes.
  set(IPPROTO_TCP, TCP_USER_TIMEOUT, seconds * 1000);
#endif
#endif
}

}  // namespace dialer
