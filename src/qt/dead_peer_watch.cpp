#include "qt/dead_peer_watch.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QTcpSocket>

#include "core/link/link_policy.h"

namespace dialer {

void WatchForDeadPeer(QTcpSocket& socket, const LinkPolicy& policy) {
  socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
  const int seconds = policy.deadPeerSeconds;
  // Linux lets us choose how many probes it sends.
  const KeepAliveTimings timings = KeepAliveFor(seconds, policy.keepAliveProbes);
  const int fd = static_cast<int>(socket.socketDescriptor());
  const auto set = [fd](int level, int option, int value) {
    setsockopt(fd, level, option, &value, sizeof value);
  };
#ifdef TCP_KEEPIDLE
  set(IPPROTO_TCP, TCP_KEEPIDLE, timings.idleSeconds);
#endif
#ifdef TCP_KEEPINTVL
  set(IPPROTO_TCP, TCP_KEEPINTVL, timings.intervalSeconds);
#endif
#ifdef TCP_KEEPCNT
  set(IPPROTO_TCP, TCP_KEEPCNT, timings.probes);
#endif
#ifdef TCP_USER_TIMEOUT
  // Keepalive stays quiet while sent bytes wait for their acknowledgement; a
  // dial command to a vanished phone would otherwise be retried for minutes.
  set(IPPROTO_TCP, TCP_USER_TIMEOUT, seconds * 1000);
#endif
}

}  // namespace dialer
