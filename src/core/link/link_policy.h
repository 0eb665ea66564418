// How the phone link behaves, the same on every platform: where it listens,
// how much it reads and holds per connection, how long accepting rests, when
// a silent phone counts as gone, how connections are named, which sends go
// out and which of the PC's addresses are worth telling the phone. Both
// servers take these as values; none of them is written twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text/text.h"

namespace dialer {

struct LinkPolicy {
  // The port the phone app connects to; 0 (tests) takes any free one.
  std::uint16_t port = 12345;
  // Most bytes taken from one connection per read notice. A peer that sends
  // faster than we decode waits in the system's buffers, not in ours.
  std::size_t readChunk = 64 * 1024;
  // Most bytes waiting to go out to one connection. A peer that stops reading
  // gets its sends refused beyond this instead of growing our memory.
  std::size_t sendBacklog = 1024 * 1024;
  // How long accepting rests after the system ran out of descriptors or
  // buffers; a connection of ours closing ends the rest early.
  int acceptPauseMs = 1000;
  // A phone that left the Wi-Fi without closing (battery, app killed) is
  // taken for gone after about this long: silence answered by no keepalive
  // probe, or sent bytes left unacknowledged.
  int deadPeerSeconds = 60;
  // Keepalive probes a silent peer gets before it counts as gone, where the
  // system lets us choose (Linux): three are enough.
  int keepAliveProbes = 3;
  // Where the system sends its own number of probes whatever we ask (Windows
  // always sends ten), the timings are planned for that many.
  int fixedKeepAliveProbes = 10;
  // What a peer sent before it closed still counts, read after the close
  // notice: at most this many chunks, so that a notice that was not the
  // connection's own (its handle reused by a live one) cannot keep us reading.
  int readChunksAtClose = 16;
  // Most bytes one call of the system's recv or send takes: its length is an int.
  std::size_t mostBytesPerCall = std::size_t{1} << 30;

  // The read chunk as one call of the system takes it.
  constexpr std::size_t ChunkPerCall() const {
    return readChunk < mostBytesPerCall ? readChunk : mostBytesPerCall;
  }
};

// The program's own link.
inline constexpr LinkPolicy kLinkPolicy{};

// Keepalive timings that end a dead connection within the bound, for a
// system that sends `probes` probes (keepAliveProbes or fixedKeepAliveProbes):
// a third of the bound in silence, the rest in probes.
struct KeepAliveTimings {
  int idleSeconds = 0;
  int intervalSeconds = 0;
  int probes = 0;
};
KeepAliveTimings KeepAliveFor(int deadPeerSeconds, int probes);

// The name a connection goes by from its entry to its leaving:
// "a.b.c.d:port", the peer's IPv4 address (host order) and port.
Text ClientName(std::uint32_t ipv4, std::uint16_t port);

// What a send does with the bytes handed to it.
enum class SendDecision {
  Refuse,  // false to the caller, nothing sent
  Done,    // true at once: nothing to send
  Queue,   // the bytes go out, waiting behind `waiting` bytes
};
// `known`: a connection by that exact name is open. An empty name never
// names one.
SendDecision DecideSend(std::string_view client, bool known, std::size_t waiting, std::size_t bytes,
                        const LinkPolicy& policy);

// The addresses the phone is told, from what the host's lookup found: IPv4
// dotted quads in the lookup's order, loopback (127.x.x.x, which no phone can
// reach) and empty entries left out, at most ten.
TextList AddressesForPhone(const TextList& found);

// The line support sees when the link cannot listen.
Text ListenFailedLine(std::uint16_t port, std::string_view reason);

}  // namespace dialer
