// 服务器1: the TCP server the phone connects to. Every IPv4 interface, any
// number of connections, all on the GUI thread. It knows nothing of what the
// bytes mean; it raises three events, each naming its connection by the client
// address ("a.b.c.d:port"), and sends bytes to a named connection.
#pragma once

#include <QByteArray>
#include <QObject>
#include <string_view>
#include <vector>

#include "core/link/link_policy.h"
#include "core/text/text.h"

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace dialer {

class PhoneLinkServer : public QObject {
  Q_OBJECT

 public:
  // The reads, bounds and timings follow the policy.
  explicit PhoneLinkServer(const LinkPolicy& policy = kLinkPolicy, QObject* parent = nullptr);
  // Closes every connection without raising ClientLeft.
  ~PhoneLinkServer() override;

  // Listens on 0.0.0.0 at the port (0: any free port). False when it cannot
  // (the port taken, say): the server is left without a listening socket,
  // and ListenError says why.
  bool Listen(quint16 port);
  QString ListenError() const;
  bool IsListening() const;
  // The port actually listened on; 0 without a listening socket.
  quint16 Port() const;
  // False while accepting rests after running out of file descriptors.
  bool IsAccepting() const;

  // Hands the bytes to the connection whose client address equals the given
  // one byte for byte. Never waits: the bytes are queued and go out from the
  // event loop. False for an empty or unknown address, a connection that is
  // gone, or a refused write (the policy's send backlog reached). No bytes to
  // send is true.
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
  LinkPolicy policy_;
  ConnectionTable table_;
};

}  // namespace dialer
