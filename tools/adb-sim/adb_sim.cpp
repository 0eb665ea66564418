// adb-sim: a phone with USB debugging on, reached by adb over TCP. One
// thread, poll() over the listening socket and the adb server's connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "device_transport.h"
#include "options.h"
#include "sim_phone.h"

namespace adbsim {
namespace {

// One accepted adb server connection. Its transport turns the bytes read into the bytes to answer,
// and out holds answer bytes not yet sent; the poll asks for POLLOUT only while out is non-empty.
struct Connection {
  // Open while non-negative. Once the connection is to be dropped it becomes -fd-1, for example 5
  // to -6 and 0 to -1, so the sweep after the round can tell it apart and still recover the
  // descriptor to close.
  int fd;
  std::unique_ptr<DeviceTransport> transport;
  std::string out;
};

// Writes each line to stdout and, when a path was given, also appends it to that file, flushing
// both at once so a script reading them live sees every event as it happens.
class Log {
 public:
  explicit Log(const std::string& path)
      : file_(path.empty() ? nullptr : std::fopen(path.c_str(), "a")) {}
  ~Log() {
    if (file_) std::fclose(file_);
  }
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  void Line(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (file_) {
      std::fprintf(file_, "%s\n", line.c_str());
      std::fflush(file_);
    }
  }
  bool Open() const { return file_ != nullptr; }

 private:
  std::FILE* file_;
};

// Steady-clock milliseconds, passed to the phone as the time of each shell command; only
// differences between them matter.
std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Listens on loopback only. With port 0 the kernel picks a free port, and getsockname reads it
// back into boundPort so the caller can report the real one. On any failure the socket is closed
// and -1 returned.
int Listen(int port, int& boundPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  boundPort = ntohs(address.sin_port);
  return fd;
}

int Run(const Options& options) {
  // Without this, a send to a server that has gone would kill the process; ignored, send fails
  // instead and the connection is marked gone.
  std::signal(SIGPIPE, SIG_IGN);
  Log log(options.logPath);
  // A log file that was asked for but cannot be opened ends the run as a usage error, before
  // anything listens.
  if (!options.logPath.empty() && !log.Open()) {
    std::fprintf(stderr, "adb-sim: cannot open %s\n", options.logPath.c_str());
    return kExitUsage;
  }
  int port = 0;
  const int listener = Listen(options.port, port);
  if (listener < 0) {
    std::perror("adb-sim: listen");
    return kExitNetwork;
  }
  // Always the first line, so a script can learn the port even when 0 was asked for.
  log.Line("listening 127.0.0.1:" + std::to_string(port));
  // No shell_v2 among the features: the server then asks for plain shell:
  // services, whose output is the raw bytes.
  const std::string banner = "device::ro.product.name=" + options.model +
                             ";ro.product.model=" + options.model +
                             ";ro.product.device=" + options.model + ";features=cmd";
  SimPhone phone(options.phone);
  std::vector<Connection> connections;
  for (;;) {
    // Rebuilt every round: entry 0 is the listener and entry i+1 is connections[i], an alignment
    // the loop below relies on.
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    for (const Connection& c : connections)
      fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
    if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) return kExitNetwork;
    if (fds[0].revents & POLLIN) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        log.Line("connected");
        // Services other than shell: get an empty answer, so their stream opens and closes at
        // once. For shell:, the text after its six characters goes to the phone, and the phone's
        // lines are logged. A nullopt answer leaves the stream open and silent.
        auto service = [&phone, &log](const std::string& name) -> std::optional<std::string> {
          if (!name.starts_with("shell:")) {
            log.Line("refused " + name);
            return std::string();
          }
          std::vector<std::string> lines;
          std::optional<std::string> answer = phone.Shell(name.substr(6), NowMs(), lines);
          for (const std::string& line : lines) log.Line(line);
          return answer;
        };
        connections.push_back({fd, std::make_unique<DeviceTransport>(service, banner), {}});
      }
    }
    // A connection accepted just now was not polled: its turn comes next round.
    for (std::size_t i = 0; i + 1 < fds.size(); ++i) {
      Connection& c = connections[i];
      const short events = fds[i + 1].revents;
      bool gone = (events & (POLLERR | POLLNVAL)) != 0;
      // POLLHUP is read too: the read then returns 0 and closes the connection after any data
      // still queued.
      if (!gone && (events & (POLLIN | POLLHUP))) {
        char buffer[65536];
        const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
        if (n > 0) {
          c.out += c.transport->Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
          if (c.transport->Broken()) {
            log.Line("protocol error: " + c.transport->Error());
            gone = true;
          }
        } else if (n == 0 || errno != EAGAIN) {
          gone = true;
        }
      }
      if (!gone && !c.out.empty()) {
        // Not blocking, a partial send leaves the rest in out for the next round's POLLOUT.
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_DONTWAIT);
        if (n > 0)
          c.out.erase(0, static_cast<std::size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
          gone = true;
      }
      if (gone) c.fd = -c.fd - 1;
    }
    // Closed only after the loop, so indices into fds and connections stay aligned while it runs.
    for (auto it = connections.begin(); it != connections.end();) {
      if (it->fd >= 0) {
        ++it;
        continue;
      }
      ::close(-it->fd - 1);
      log.Line("disconnected");
      it = connections.erase(it);
    }
  }
}

}  // namespace
}  // namespace adbsim

int main(int argc, char** argv) { return adbsim::Run(adbsim::ParseOptions(argc, argv)); }
