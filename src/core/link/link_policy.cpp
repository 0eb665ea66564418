/*
 * Pure functions that turn LinkPolicy values and raw inputs into keepalive timings, connection
 * names, send decisions, the phone's address list and the listen failure line; they share no state
 * and need no call order.
 */
#include "core/link/link_policy.h"

#include <string>

namespace dialer {
namespace {

constexpr std::size_t kMaxAddressesForPhone = 10;

}  // namespace

KeepAliveTimings KeepAliveFor(int deadPeerSeconds, int probes) {
  // Below a 3-second bound or with no probes, the smallest timings: one second each and at least
  // one probe.
  if (deadPeerSeconds < 3 || probes < 1) return {1, 1, probes < 1 ? 1 : probes};
  KeepAliveTimings timings;
  timings.probes = probes;
  timings.idleSeconds = deadPeerSeconds / 3;
  // E.g. 60 seconds and 10 probes: idle 20, interval (60 - 20) / 10 = 4; with 3 probes the
  // interval is 13.
  timings.intervalSeconds = (deadPeerSeconds - timings.idleSeconds) / probes;
  if (timings.intervalSeconds < 1) timings.intervalSeconds = 1;
  return timings;
}

Text ClientName(std::uint32_t ipv4, std::uint16_t port) {
  return std::to_string(ipv4 >> 24) + "." + std::to_string((ipv4 >> 16) & 0xFF) + "." +
         std::to_string((ipv4 >> 8) & 0xFF) + "." + std::to_string(ipv4 & 0xFF) + ":" +
         std::to_string(port);
}

SendDecision DecideSend(std::string_view client, bool known, std::size_t waiting, std::size_t bytes,
                        const LinkPolicy& policy) {
  if (client.empty() || !known) return SendDecision::Refuse;
  if (bytes == 0) return SendDecision::Done;
  // Written so that a huge `bytes` cannot wrap the sum around.
  if (waiting > policy.sendBacklog || bytes > policy.sendBacklog - waiting)
    return SendDecision::Refuse;
  return SendDecision::Queue;
}

TextList AddressesForPhone(const TextList& found) {
  TextList addresses;
  for (const Text& address : found) {
    if (addresses.size() == kMaxAddressesForPhone) break;
    // rfind at position 0 tests only the prefix, so loopback entries are skipped wherever they sit
    // in the list.
    if (address.empty() || address.rfind("127.", 0) == 0) continue;
    addresses.push_back(address);
  }
  return addresses;
}

Text ListenFailedLine(std::uint16_t port, std::string_view reason) {
  Text line = "cannot listen on port " + std::to_string(port);
  if (!reason.empty()) line += " - " + Text(reason);
  return line;
}

}  // namespace dialer
