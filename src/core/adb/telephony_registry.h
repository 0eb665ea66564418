// What `dumpsys telephony.registry` tells of the phone's calls. Phones print
// one block of fields per SIM slot ("Phone Id=N" in newer systems, a single
// unnamed block in older ones); the fields read here are the legacy call state
// (mCallState: 0 idle, 1 ringing, 2 off-hook) and the precise state of the
// foreground call, where the phone reports one.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace dialer::adb {

enum class CallState { Idle, Ringing, OffHook };

// The precise states of a call as the phone numbers them.
enum class PreciseCallState {
  NotValid = -1,
  Idle = 0,
  Active = 1,
  Holding = 2,
  Dialing = 3,
  Alerting = 4,
  Incoming = 5,
  Waiting = 6,
  Disconnected = 7,
  Disconnecting = 8,
};

struct SlotCallState {
  std::optional<CallState> call;
  std::optional<PreciseCallState> foreground;
  bool operator==(const SlotCallState&) const = default;
};

// The phone as a whole: the busiest slot's call state (off-hook over ringing
// over idle) and that slot's foreground state. Unknown when no slot had a
// readable mCallState: the output was garbage, cut short or a refusal.
struct TelephonyRegistry {
  std::optional<CallState> call;
  std::optional<PreciseCallState> foreground;
  std::vector<SlotCallState> simSlots;
  bool operator==(const TelephonyRegistry&) const = default;
};

// Reads the fields of every slot up to the logs that follow them (whose lines
// may quote old states). Unreadable values count as absent.
TelephonyRegistry ParseTelephonyRegistry(std::string_view dump);

}  // namespace dialer::adb
