// 服务器1: the TCP server the phone connects to. Every IPv4 interface, any
// number of connections, all on the GUI thread. It knows nothing of what the
// bytes mean; it raises three events, each naming its connection by the client
// address ("a.b.c.d:port"), and sends bytes to a named connection.
#pragma once

#include <QByteArray>
#include <QObject>
#include <string_view>
#include <vector>

#include "core/text/text.h"

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace dialer {

class PhoneLinkServer : public QObject {
  Q_OBJECT

 public:
  // Most bytes taken from one connection per read notice. A peer that sends
  // faster than we decode waits in its own kernel buffers, not in ours.
  static constexpr qint64 kReadChunk = 64 * 1024;
  // Most bytes waiting to go out to one connection. A peer that stops reading
  // gets its sends refused beyond this instead of growing our memory.
  static constexpr qint64 kWriteBacklog = 1024 * 1024;
  // How long accepting rests after it ran out of file descriptors (or the
  // like) before it tries again; a connection of ours closing ends the rest.
  static constexpr int kAcceptRetryMs = 1000;
  // A phone that left the Wi-Fi without closing its connection is taken for
  // gone after this long: silence, then unanswered keepalive probes, or sent
  // bytes that stay unacknowledged.
  static constexpr int kDeadPeerSeconds = 60;

  explicit PhoneLinkServer(QObject* parent = nullptr);
  // Closes every connection without raising ClientLeft.
  ~PhoneLinkServer() override;

  // Listens on 0.0.0.0 at the port (0: any free port). A failure, such as the
  // port being taken, leaves the server without a listening socket; only the
  // diagnostics tell of it.
  void Listen(quint16 port);
  bool IsListening() const;
  // The port actually listened on; 0 without a listening socket.
  quint16 Port() const;
  // False while accepting rests after running out of file descriptors.
  bool IsAccepting() const;

  // Hands the bytes to the connection whose client address equals the given
  // one byte for byte. Never waits: the bytes are queued and go out from the
  // event loop. False for an empty or unknown address, a connection that is
  // gone, or a refused write (kWriteBacklog reached). No bytes to send is true.
  bool SendToClient(std::string_view client, std::string_view data);

  // Connections open now, in order of acceptance.
  std::size_t ConnectionCount() const { return table_.sockets.size(); }

 signals:
  void ClientEntered(const QByteArray& client);
  void DataArrived(const QByteArray& client, const QByteArray& bytes);
  void ClientLeft(const QByteArray& client);

 private:
  // Two lists of equal length: entry i of one belongs to entry i of the other.
  struct ConnectionTable {
    std::vector<QTcpSocket*> sockets;
    std::vector<QByteArray> clients;
    std::ptrdiff_t IndexOf(const QTcpSocket* socket) const;
    std::ptrdiff_t IndexOf(std::string_view client) const;
  };

  void AcceptPending();
  void Take(QTcpSocket* socket);
  void ResumeAccepting();
  void ReadFrom(QTcpSocket* socket);
  void CloseFrom(QTcpSocket* socket);

  QTcpServer* listener_ = nullptr;
  QSocketNotifier* incoming_ = nullptr;  // the listener's, while listening
  QTimer* acceptRetry_ = nullptr;
  ConnectionTable table_;
};

}  // namespace dialer
