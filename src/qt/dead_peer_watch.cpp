#include "qt/dead_peer_watch.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QTcpSocket>

namespace dialer {
namespace {

// A third of the time in silence, then probes every sixth of it, three of them.
constexpr int kProbes = 3;

}  // namespace

void WatchForDeadPeer(QTcpSocket& socket, int seconds) {
  socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
  const int idle = seconds / 3;
  const int interval = (seconds - idle) / kProbes;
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
}

}  // namespace dialer
