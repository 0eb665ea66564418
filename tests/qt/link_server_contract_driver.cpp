// The link server contract over the Qt server.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include "contract/link_server_contract.h"
#include "link_event_recorder.h"
#include "qt/phone_link_server.h"

namespace dialer::contract {
namespace link_server_contract_driver {

class QtLinkServerDriver final : public LinkServerDriver {
 public:
  // Replaces any earlier server. Events are hooked up before listening, so none are missed. Port 0
  // asks the system for a free port, and 0 is returned when the listen fails.
  std::uint16_t Start(const LinkPolicy& policy) override {
    server_ = std::make_unique<PhoneLinkServer>(policy);
    test::RecordLinkEvents(*server_, events);
    return server_->Listen(0) ? server_->Port() : 0;
  }

  bool Send(std::string_view client, std::string_view bytes) override {
    return server_->SendToClient(client, bytes);
  }

  // Pumps the Qt event loop in 10 ms slices with a 1 ms sleep between them. It gives up after 5
  // seconds, so a condition that never holds returns false instead of hanging.
  bool RunUntil(const std::function<bool()>& done) override {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > 5000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(1);
    }
    return true;
  }

  void RunFor(int milliseconds) override {
    QElapsedTimer timer;
    timer.start();
    RunUntil([&] { return timer.elapsed() >= milliseconds; });
  }

  // Reads the keep-alive settings straight from the one socket under the server. The client
  // argument is not used. With no socket or several, the timings come back empty, and an option
  // getsockopt cannot read stays -1.
  KeepAliveTimings AppliedKeepAlive(std::string_view) override {
    const auto sockets = server_->findChildren<QTcpSocket*>();
    if (sockets.size() != 1) return {};
    const int fd = static_cast<int>(sockets.front()->socketDescriptor());
    auto option = [fd](int name) {
      int value = -1;
      socklen_t size = sizeof value;
      getsockopt(fd, IPPROTO_TCP, name, &value, &size);
      return value;
    };
    return {option(TCP_KEEPIDLE), option(TCP_KEEPINTVL), option(TCP_KEEPCNT)};
  }

 private:
  std::unique_ptr<PhoneLinkServer> server_;
};

}  // namespace link_server_contract_driver

std::unique_ptr<LinkServerDriver> MakeLinkServerDriver() {
  return std::make_unique<link_server_contract_driver::QtLinkServerDriver>();
}

}  // namespace dialer::contract
