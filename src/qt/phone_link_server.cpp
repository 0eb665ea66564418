#include "qt/phone_link_server.h"

#include <sys/socket.h>

#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "qt/connection_acceptor.h"
#include "qt/dead_peer_watch.h"
#include "qt/diagnostics.h"

namespace dialer {
namespace {

std::string_view View(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

std::ptrdiff_t PhoneLinkServer::ConnectionTable::IndexOf(const QTcpSocket* socket) const {
  for (std::size_t i = 0; i < sockets.size(); ++i)
    if (sockets[i] == socket) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

std::ptrdiff_t PhoneLinkServer::ConnectionTable::IndexOf(std::string_view client) const {
  for (std::size_t i = 0; i < clients.size(); ++i)
    if (View(clients[i]) == client) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

PhoneLinkServer::PhoneLinkServer(const LinkPolicy& policy, QObject* parent)
    : QObject(parent), policy_(policy) {
  listener_ = new QTcpServer(this);
  // Connections the system may hold while the window is busy: as many as it allows.
  listener_->setListenBacklogSize(SOMAXCONN);
  acceptRetry_ = new QTimer(this);
  acceptRetry_->setSingleShot(true);
  acceptRetry_->setInterval(policy_.acceptPauseMs);
  connect(acceptRetry_, &QTimer::timeout, this, &PhoneLinkServer::ResumeAccepting);
}

PhoneLinkServer::~PhoneLinkServer() {
  // The peers see their connections closed; our handlers hear nothing of it.
  for (QTcpSocket* socket : table_.sockets) {
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
  }
}

bool PhoneLinkServer::Listen(quint16 port) {
  delete incoming_;
  incoming_ = nullptr;
  acceptRetry_->stop();
  listener_->close();
  // IPv4 only, as the phone app connects to the address shown in 编辑框_IP.
  if (!listener_->listen(QHostAddress::AnyIPv4, port)) {
    listener_->close();
    return false;
  }
  // The listener only listens; connections are taken by AcceptPending.
  listener_->pauseAccepting();
  incoming_ = new QSocketNotifier(listener_->socketDescriptor(), QSocketNotifier::Read, this);
  connect(incoming_, &QSocketNotifier::activated, this, &PhoneLinkServer::AcceptPending);
  return true;
}

QString PhoneLinkServer::ListenError() const { return listener_->errorString(); }

bool PhoneLinkServer::IsListening() const { return listener_->isListening(); }

quint16 PhoneLinkServer::Port() const {
  return listener_->isListening() ? listener_->serverPort() : 0;
}

bool PhoneLinkServer::IsAccepting() const { return incoming_ && incoming_->isEnabled(); }

void PhoneLinkServer::AcceptPending() {
  // A ClientEntered handler may keep a box open; connections that come in
  // meanwhile are taken by a nested call, and this loop then finds none left.
  const QPointer<QSocketNotifier> incoming = incoming_;
  while (incoming && incoming->isEnabled()) {
    const AcceptResult result = AcceptConnection(listener_->socketDescriptor());
    switch (result.outcome) {
      case AcceptOutcome::NoneWaiting:
        return;
      case AcceptOutcome::Dropped:
        qCDebug(lcDialer) << "a waiting connection was lost before it could be accepted";
        continue;
      case AcceptOutcome::OutOfResources:
        // Phones keep waiting in the backlog meanwhile.
        qCDebug(lcDialer) << "out of descriptors or memory for a new connection; accepting rests"
                          << policy_.acceptPauseMs << "ms";
        incoming->setEnabled(false);
        acceptRetry_->start();
        return;
      case AcceptOutcome::Accepted:
        break;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(result.descriptor)) {
      qCDebug(lcDialer).noquote() << "connection dropped: cannot take its socket -"
                                  << socket->errorString();
      CloseConnection(result.descriptor);
      delete socket;
      continue;
    }
    Take(socket);
  }
}

void PhoneLinkServer::Take(QTcpSocket* socket) {
  bool isIpv4 = false;
  const quint32 ipv4 = socket->peerAddress().toIPv4Address(&isIpv4);
  if (!isIpv4) {
    qCDebug(lcDialer).noquote() << "connection dropped: not IPv4 -"
                                << socket->peerAddress().toString();
    socket->abort();
    socket->deleteLater();
    return;
  }
  socket->setReadBufferSize(static_cast<qint64>(policy_.readChunk));
  WatchForDeadPeer(*socket, policy_);
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
  connect(socket, &QTcpSocket::disconnected, this, [this, socket] { CloseFrom(socket); });

  const Text name = ClientName(ipv4, socket->peerPort());
  const QByteArray client(name.data(), static_cast<qsizetype>(name.size()));
  table_.sockets.push_back(socket);
  table_.clients.push_back(client);
  emit ClientEntered(client);
}

void PhoneLinkServer::ResumeAccepting() {
  acceptRetry_->stop();
  if (incoming_) incoming_->setEnabled(true);
}

void PhoneLinkServer::ReadFrom(QTcpSocket* socket) {
  // At most one chunk is waiting here (the read buffer's size); the rest stays
  // with the kernel until the next notice, so the window keeps its turn.
  const QByteArray bytes = socket->readAll();
  const std::ptrdiff_t index = table_.IndexOf(socket);
  if (bytes.isEmpty() || index < 0 || !IsListening()) return;
  const QByteArray client = table_.clients[static_cast<std::size_t>(index)];
  emit DataArrived(client, bytes);
}

void PhoneLinkServer::CloseFrom(QTcpSocket* socket) {
  const std::ptrdiff_t index = table_.IndexOf(socket);
  if (index < 0) {
    socket->deleteLater();
    return;
  }
  const QByteArray client = table_.clients[static_cast<std::size_t>(index)];
  table_.sockets.erase(table_.sockets.begin() + index);
  table_.clients.erase(table_.clients.begin() + index);
  emit ClientLeft(client);
  // Not while it is still telling of its own close.
  socket->deleteLater();
  // Its descriptor is free once the socket is gone.
  if (acceptRetry_->isActive()) QTimer::singleShot(0, this, &PhoneLinkServer::ResumeAccepting);
}

bool PhoneLinkServer::SendToClient(std::string_view client, std::string_view data) {
  const std::ptrdiff_t index = table_.IndexOf(client);
  QTcpSocket* socket = index < 0 ? nullptr : table_.sockets[static_cast<std::size_t>(index)];
  const bool known = socket != nullptr && socket->state() == QAbstractSocket::ConnectedState;
  const auto waiting = static_cast<std::size_t>(known ? socket->bytesToWrite() : 0);
  switch (DecideSend(client, known, waiting, data.size(), policy_)) {
    case SendDecision::Done:
      return true;
    case SendDecision::Refuse:
      if (known)
        qCDebug(lcDialer).noquote()
            << "send of" << data.size() << "bytes to"
            << QString::fromLatin1(client.data(), static_cast<qsizetype>(client.size()))
            << "refused:" << waiting << "bytes still wait to go out";
      return false;
    case SendDecision::Queue:
      break;
  }
  const qint64 size = static_cast<qint64>(data.size());
  return socket->write(data.data(), size) == size;
}

}  // namespace dialer
