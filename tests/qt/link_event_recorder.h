// The Qt link server's signals written down as the link contract's events, in
// the order they came.
#pragma once

#include <QByteArray>
#include <QObject>
#include <vector>

#include "contract/link_server_contract.h"
#include "qt/phone_link_server.h"

namespace dialer::test {

// Copies by the explicit size, so zero bytes inside the data are kept rather than ending the text.
inline Text TextOf(const QByteArray& bytes) {
  return Text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Each lambda uses the server as its context object, so it stops firing once the server is gone.
// The vector is captured by reference and must outlive the server. Entered and left events carry
// an empty third field; data events carry the bytes.
inline void RecordLinkEvents(PhoneLinkServer& server, std::vector<contract::LinkEvent>& events) {
  QObject::connect(&server, &PhoneLinkServer::ClientEntered, &server,
                   [&events](const QByteArray& client) {
                     events.push_back({"entered", TextOf(client), {}});
                   });
  QObject::connect(&server, &PhoneLinkServer::DataArrived, &server,
                   [&events](const QByteArray& client, const QByteArray& bytes) {
                     events.push_back({"data", TextOf(client), TextOf(bytes)});
                   });
  QObject::connect(&server, &PhoneLinkServer::ClientLeft, &server,
                   [&events](const QByteArray& client) {
                     events.push_back({"left", TextOf(client), {}});
                   });
}

}  // namespace dialer::test
