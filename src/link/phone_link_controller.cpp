#include "link/phone_link_controller.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/gbk_codec.h"
#include "app/main_window.h"
#include "core/link/message_codec.h"
#include "link/phone_link_server.h"
#include "core/text/fixed_texts.h"

namespace dialer {

PhoneLinkController::PhoneLinkController(MainWindow& window)
    : QObject(&window),
      window_(window),
      tracker_(window.State().statusBefore, window.State().statusAfter) {
  server_ = new PhoneLinkServer(this);
  server_->setObjectName(QString::fromUtf8(names::kServer));
  connect(server_, &PhoneLinkServer::ClientEntered, this, &PhoneLinkController::OnClientEntered);
  connect(server_, &PhoneLinkServer::ClientLeft, this, &PhoneLinkController::OnClientLeft);
  connect(server_, &PhoneLinkServer::DataArrived, this, &PhoneLinkController::OnDataArrived);
  connect(window_.button1, &QPushButton::clicked, this, &PhoneLinkController::OnTestDialClicked);
  server_->Listen(window_.Services().port);
}

PhoneLinkController::~PhoneLinkController() {
  // The server goes first, while the window and the state it reports to exist.
  delete server_;
}

bool PhoneLinkController::SendDial(std::string_view number) {
  return server_->SendToClient(window_.State().phoneClient, DialCommand(number));
}

long long PhoneLinkController::CallEnds() const { return tracker_.CallEnds(); }

quint16 PhoneLinkController::ServerPort() const { return server_->Port(); }

void PhoneLinkController::OnClientEntered() {
  window_.State().phoneClient = server_->EventClient();
  window_.Messages().ShowMessage(texts::kPhoneConnected, kButtonsOk);
}

void PhoneLinkController::OnClientLeft() {
  // phoneClient keeps naming the connection that is gone: sends fail until a
  // phone connects again.
  window_.Messages().ShowMessage(texts::kPhoneDisconnected, kButtonsOk);
}

void PhoneLinkController::OnDataArrived() {
  tracker_.ApplyRead(server_->EventData());
  window_.label3->setText(GbkToQString(tracker_.Label()));
}

void PhoneLinkController::OnTestDialClicked() {
  // The number goes out as typed: no check, no trimming.
  SendDial(QStringToGbk(window_.numberEdit->text()));
}

}  // namespace dialer
