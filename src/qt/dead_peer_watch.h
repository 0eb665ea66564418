// Noticing a phone that is gone without a word: it left the Wi-Fi, its battery
// died or the app was killed. Its connection would otherwise stay open for
// hours, and phoneClient would keep naming it.
#pragma once

class QTcpSocket;

namespace dialer {

struct LinkPolicy;

// After about the policy's deadPeerSeconds of a dead peer the socket fails and reports
// disconnected: silence answered by no keepalive probe, or sent bytes left
// unacknowledged. Best effort: a system that does not let us set the timings
// keeps its own, much longer ones.
void WatchForDeadPeer(QTcpSocket& socket, const LinkPolicy& policy);

}  // namespace dialer
