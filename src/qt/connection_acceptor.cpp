#include "qt/connection_acceptor.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace dialer {

AcceptResult AcceptConnection(qintptr listeningDescriptor) {
  const int listening = static_cast<int>(listeningDescriptor);
  for (;;) {
#ifdef __linux__
    const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
#else
    const int fd = ::accept(listening, nullptr, nullptr);
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#endif
    if (fd >= 0) return {AcceptOutcome::Accepted, fd};
    switch (errno) {
      case EINTR:
        continue;
      case EAGAIN:
#if EWOULDBLOCK != EAGAIN
      case EWOULDBLOCK:
#endif
        return {AcceptOutcome::NoneWaiting};
      case ECONNABORTED:
      case EPROTO:
      case EPERM:  // refused by a firewall rule
        return {AcceptOutcome::Dropped};
      default:
        // EMFILE, ENFILE, ENOBUFS, ENOMEM, and anything we do not expect:
        // trying again at once would only spin.
        return {AcceptOutcome::OutOfResources};
    }
  }
}

void CloseConnection(qintptr descriptor) { ::close(static_cast<int>(descriptor)); }

}  // namespace dialer
