// A `dumpsys telephony.registry` output, and a run of them as one phone's
// polls during a dial. The parse answers the busiest slot and ignores what
// follows the logs' heading; the phone's reports keep the order a call has
// (BCDH, at most one ZZTH, DHGD; "over without being active" only after a
// DHGD without ZZTH), whatever the dumps say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/adb/adb_phone.h"
#include "fuzz_input.h"

namespace {

using namespace dialer::adb;

void Require(bool condition) {
  if (!condition) std::abort();
}

int Busyness(const std::optional<CallState>& call) {
  return call ? static_cast<int>(*call) + 1 : 0;
}

void CheckParse(std::string_view dump) {
  const TelephonyRegistry registry = ParseTelephonyRegistry(dump);
  bool anyCall = false;
  bool foregroundOfABusiestSlot = !registry.call;
  for (const SlotCallState& slot : registry.simSlots) {
    anyCall = anyCall || slot.call.has_value();
    Require(Busyness(slot.call) <= Busyness(registry.call));
    if (slot.call == registry.call && slot.foreground == registry.foreground)
      foregroundOfABusiestSlot = true;
  }
  Require(anyCall == registry.call.has_value());
  Require(foregroundOfABusiestSlot);
  const std::string withLogs = std::string(dump) + "\nlocal logs:\n  mCallState=2\n";
  Require(ParseTelephonyRegistry(withLogs) == registry);
}

class NoServer : public ServerConnections {
 public:
  void Open(ConnectionId id) override { open = id; }
  void Send(ConnectionId, std::string_view) override {}
  void Close(ConnectionId) override { open = 0; }
  ConnectionId open = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dialer::fuzz::FuzzInput input(data, size);
  const std::uint8_t hangUpSeconds = input.Byte() % 4;
  const std::string_view all = input.Rest();
  CheckParse(all);

  // Dumps separated by record separators, one per poll.
  std::vector<std::string_view> dumps;
  for (std::size_t at = 0; at <= all.size();) {
    const std::size_t end = std::min(all.find('\x1e', at), all.size());
    dumps.push_back(all.substr(at, end - at));
    CheckParse(dumps.back());
    at = end + 1;
  }
  NoServer server;
  std::vector<LinkEvent> events;
  ConnectionId nextId = 0;
  const LinkTimings timings;
  AdbPhone phone("s", PhoneContext{server, events, nextId, timings});
  phone.SetHangUpAfterMs(hangUpSeconds * 1000);
  phone.SetListedState("device", 0);
  Millis now = 0;
  std::size_t next = 0;
  bool dialled = false;
  // Ticks at the fast poll period: every timer of the phone still fires in
  // order, in a twentieth of the steps.
  while (next < dumps.size() && next < 256 && now < 3600000) {
    now += timings.busyPollMs;
    phone.OnTick(now);
    if (!dialled) dialled = phone.Dial("10086", now);
    const ConnectionId id = server.open;
    if (id == 0) continue;
    phone.OnConnected(id);
    phone.OnBytes(id, "OKAY");
    phone.OnBytes(id, "OKAY");
    // Every command gets the next dump: the dial's and the key's output are
    // as untrusted as the polls'.
    phone.OnBytes(id, dumps[next++]);
    phone.OnClosed(id, now);
  }
  int stage = 0;  // 0 idle, 1 off-hook, 2 active, 3 ended without active
  for (const LinkEvent& e : events) {
    if (e.kind == LinkEventKind::Report) {
      if (e.code == dialer::StatusCode::Outgoing) {
        Require(stage == 0 || stage == 3);
        stage = 1;
      } else if (e.code == dialer::StatusCode::InCall) {
        Require(stage == 1);
        stage = 2;
      } else {
        Require(stage == 1 || stage == 2);
        stage = stage == 1 ? 3 : 0;
      }
    } else if (e.kind == LinkEventKind::CallOverNeverActive) {
      Require(stage == 3);
      stage = 0;
    }
  }
  return 0;
}
