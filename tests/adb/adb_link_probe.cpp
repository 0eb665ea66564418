// The adb link's core over real sockets to a real adb server: follows the
// device list until the phone is ready, dials, and prints every event until
// the call is over. Exits 0 when the call was placed, seen off-hook, hung up
// by the link after the given seconds and reported over without being active.
//   adb_link_probe SERVER_PORT SERIAL NUMBER HANG_UP_SECONDS
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/adb/adb_link.h"

namespace {

using dialer::adb::ConnectionId;
using dialer::adb::LinkEvent;
using dialer::adb::LinkEventKind;

// Holds the descriptor and whether its non-blocking connect has finished; the main loop polls
// unconnected sockets for POLLOUT and connected ones for POLLIN.
struct Socket {
  int fd;
  bool connected = false;
};

// Gives the link its server connections as loopback TCP sockets to the given port, kept in sockets
// by the link's connection id and left public so the main loop can poll and look them up.
class PosixConnections : public dialer::adb::ServerConnections {
 public:
  explicit PosixConnections(int port) : port_(port) {}
  void Open(ConnectionId id) override {
    // The socket is non-blocking, so connect only starts; its outcome is read later through
    // SO_ERROR once poll reports the socket writable.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Assigning a fresh Socket leaves connected false until the loop sees the connect finish.
    sockets[id] = {fd};
  }
  void Send(ConnectionId id, std::string_view bytes) override {
    // Requests are a few dozen bytes: the socket's buffer always takes them.
    if (::send(sockets.at(id).fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(bytes.size()))
      std::fprintf(stderr, "short send on %llu\n", static_cast<unsigned long long>(id));
  }
  // The id must still be open: at() throws std::out_of_range for one already closed.
  void Close(ConnectionId id) override {
    ::close(sockets.at(id).fd);
    sockets.erase(id);
  }
  std::map<ConnectionId, Socket> sockets;

 private:
  int port_;
};

// Gives the label that is both printed and collected for the final check; a report is named by its
// code: Outgoing as BCDH, InCall as ZZTH, any other code as DHGD.
const char* Name(const LinkEvent& e) {
  switch (e.kind) {
    case LinkEventKind::ServerUnreachable:
      return "server-unreachable";
    case LinkEventKind::PhoneConnected:
      return "phone-connected";
    case LinkEventKind::PhoneUnauthorized:
      return "phone-unauthorized";
    case LinkEventKind::PhoneDropped:
      return "phone-dropped";
    case LinkEventKind::Report:
      return e.code == dialer::StatusCode::Outgoing ? "BCDH"
             : e.code == dialer::StatusCode::InCall ? "ZZTH"
                                                    : "DHGD";
    case LinkEventKind::CallOverNeverActive:
      return e.hungUpByUs ? "over-hung-up-by-us" : "over";
    case LinkEventKind::DialNotSent:
      return "dial-not-sent";
    case LinkEventKind::DialNotTaken:
      return "dial-not-taken";
    case LinkEventKind::Diagnostic:
      return "diagnostic";
  }
  // Reached only for a kind value outside the listed enumerators.
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: adb_link_probe SERVER_PORT SERIAL NUMBER HANG_UP_SECONDS\n");
    return 2;
  }
  const std::string serial = argv[2];
  // atoi gives 0 for a non-numeric argument, so a bad port or seconds value is not refused here.
  PosixConnections connections(std::atoi(argv[1]));
  dialer::adb::AdbLink link(connections);
  link.SetHangUpAfterSeconds(std::atoi(argv[4]));
  // now() is milliseconds since start; it is the clock given to OnTick and printed before each
  // line.
  const auto start = std::chrono::steady_clock::now();
  const auto now = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  };
  std::vector<std::string> seen;
  bool dialled = false;
  // The whole run is limited to 50 seconds; after that it prints "timed out" and exits 1.
  while (now() < 50000) {
    link.OnTick(now());
    // Events may open and close connections: poll a snapshot, then look
    // each one up again before handing it to the link.
    std::vector<pollfd> fds;
    std::vector<ConnectionId> ids;
    for (const auto& [id, s] : connections.sockets) {
      fds.push_back({s.fd, static_cast<short>(s.connected ? POLLIN : POLLOUT), 0});
      ids.push_back(id);
    }
    ::poll(fds.data(), fds.size(), static_cast<int>(dialer::adb::AdbLink::kTickPeriodMs));
    for (std::size_t i = 0; i < fds.size(); ++i) {
      const auto it = connections.sockets.find(ids[i]);
      if (it == connections.sockets.end() || fds[i].revents == 0) continue;
      // A readable or writable result on an unconnected socket means the connect ended; SO_ERROR
      // tells success from failure, and a failed one is reported to the link as closed.
      if (!it->second.connected) {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(it->second.fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
          connections.Close(ids[i]);
          link.OnClosed(ids[i]);
          continue;
        }
        it->second.connected = true;
        link.OnConnected(ids[i]);
        continue;
      }
      char buffer[65536];
      // A read of 0 (the server closed) or -1 both close the connection and tell the link.
      const ssize_t n = ::read(it->second.fd, buffer, sizeof buffer);
      if (n > 0) {
        link.OnBytes(ids[i], std::string_view(buffer, static_cast<std::size_t>(n)));
      } else {
        connections.Close(ids[i]);
        link.OnClosed(ids[i]);
      }
    }
    for (const LinkEvent& e : link.TakeEvents()) {
      std::printf("%6lld ms %s %s %s\n", static_cast<long long>(now()), Name(e), e.serial.c_str(),
                  e.text.c_str());
      // Only this serial's events, without diagnostics, go into seen, so other devices on the
      // server do not disturb the sequence.
      if (e.serial == serial && e.kind != LinkEventKind::Diagnostic) seen.push_back(Name(e));
      // The first call-over event ends the run: exit 0 only for exactly connected, BCDH, DHGD,
      // hung up by us; an extra ZZTH report, for instance, makes it 1.
      if (e.kind == LinkEventKind::CallOverNeverActive) {
        const std::vector<std::string> expected = {"phone-connected", "BCDH", "DHGD",
                                                   "over-hung-up-by-us"};
        return seen == expected ? 0 : 1;
      }
    }
    // Dials once, when the serial is the last ready phone; a refused Dial leaves dialled false, so
    // the next pass tries again.
    if (!dialled && !link.ReadyPhones().empty() && link.ReadyPhones().back() == serial) {
      dialled = link.Dial(serial, argv[3]);
      std::printf("%6lld ms dial %s: %s\n", static_cast<long long>(now()), argv[3],
                  dialled ? "sent" : "refused");
    }
    // Flushed each pass so the log shows progress as it happens when stdout is a pipe.
    std::fflush(stdout);
  }
  std::printf("timed out\n");
  return 1;
}
