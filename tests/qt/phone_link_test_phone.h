// A phone for the loopback tests: a plain TCP client on 127.0.0.1 that sends
// raw bytes and collects everything the PC sends to it.
#pragma once

#include <QHostAddress>
#include <QTcpSocket>
#include <string>
#include <string_view>

#include "core/text/text.h"
#include "qt_test_support.h"

namespace dialer::test {

class TestPhone {
 public:
  explicit TestPhone(quint16 port) {
    QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] {
      const QByteArray bytes = socket_.readAll();
      received_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    });
    socket_.connectToHost(QHostAddress::LocalHost, port);
  }

  bool WaitConnected() {
    return WaitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; });
  }

  // The client address the server gives this connection.
  Text ClientAddress() const {
    return "127.0.0.1:" + std::to_string(static_cast<int>(socket_.localPort()));
  }

  void Send(std::string_view bytes) {
    // The server may accept us before this end has seen the connection, and a
    // flush while still connecting would abort the socket.
    WaitConnected();
    socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket_.flush();
  }

  // Everything received so far.
  const Text& Received() const { return received_; }
  bool WaitReceived(std::size_t count) {
    return WaitFor([this, count] { return received_.size() >= count; });
  }

  void Disconnect() { socket_.disconnectFromHost(); }
  bool WaitDisconnected() {
    return WaitFor([this] { return socket_.state() == QAbstractSocket::UnconnectedState; });
  }

  QTcpSocket& Socket() { return socket_; }

 private:
  QTcpSocket socket_;
  Text received_;
};

}  // namespace dialer::test
