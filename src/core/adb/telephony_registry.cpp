/*
 * Turns the text of the telephony registry dump into per-slot call states and picks one slot to
 * stand for the phone. Lines are trimmed, read as key=value, and grouped into slot blocks either
 * by "Phone Id=" headers or by a repeated mCallState. The busiest slot then supplies the
 * phone-wide call and foreground state.
 */
#include "core/adb/telephony_registry.h"

#include <string>

namespace dialer::adb {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A small signed decimal, digits only after an optional '-'.
std::optional<int> ParseSmallInt(std::string_view s) {
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  // More than three digits is refused before the loop, so value cannot overflow; "-1" parses to
  // -1, while "12a" or a lone "-" give nothing.
  if (s.empty() || s.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::optional<CallState> ToCallState(std::optional<int> value) {
  // Values 0 to 2 follow CallState's order, so the cast maps 2 to OffHook.
  if (!value || *value < 0 || *value > 2) return std::nullopt;
  return static_cast<CallState>(*value);
}

std::optional<PreciseCallState> ToPrecise(std::optional<int> value) {
  if (!value || *value < -1 || *value > 8) return std::nullopt;
  return static_cast<PreciseCallState>(*value);
}

// "Ringing call state: 0, Foreground call state: 1, Background call state: 0,
// Disconnect cause: -1, ..." (some systems wrap it in braces).
std::optional<PreciseCallState> ForegroundOfPrecise(std::string_view value) {
  constexpr std::string_view kKey = "Foreground call state:";
  const std::size_t at = value.find(kKey);
  if (at == std::string_view::npos) return std::nullopt;
  value.remove_prefix(at + kKey.size());
  // With no comma or brace, end stays npos and substr takes the rest of the value.
  const std::size_t end = value.find_first_of(",}");
  return ToPrecise(ParseSmallInt(Trim(value.substr(0, end))));
}

int Busyness(const std::optional<CallState>& call) {
  // Absent counts 0, idle 1, ringing 2 and off-hook 3, so any known state beats an unknown one.
  return call ? static_cast<int>(*call) + 1 : 0;
}

}  // namespace

TelephonyRegistry ParseTelephonyRegistry(std::string_view dump) {
  TelephonyRegistry registry;
  std::vector<SlotCallState>& slots = registry.simSlots;
  // Fields before any "Phone Id=" line make a slot of their own; a field seen
  // twice in one block starts the next (older systems print no slot header).
  bool inBlock = false;
  bool blockHasCall = false;
  bool blockHasPrecise = false;
  const auto startBlock = [&] {
    slots.emplace_back();
    inBlock = true;
    blockHasCall = blockHasPrecise = false;
  };
  while (!dump.empty()) {
    const std::size_t end = dump.find('\n');
    const std::string_view line = Trim(dump.substr(0, end));
    // The line is removed before the checks below, so every path through the loop, continue
    // included, makes progress.
    dump.remove_prefix(end == std::string_view::npos ? dump.size() : end + 1);
    if (line.starts_with("local logs") || line.starts_with("registrations:")) break;
    if (line.starts_with("Phone Id=")) {
      startBlock();
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key == "mCallState") {
      // Two mCallState lines with no header make two slots, while after a "Phone Id=" header the
      // first mCallState stays in that header's slot.
      if (!inBlock || blockHasCall) startBlock();
      blockHasCall = true;
      slots.back().call = ToCallState(ParseSmallInt(value));
    } else if (key == "mForegroundCallState" || key == "mPreciseCallState") {
      if (!inBlock) startBlock();
      // The precise line outranks the older field where a block has both.
      const std::optional<PreciseCallState> foreground =
          key == "mPreciseCallState" ? ForegroundOfPrecise(value) : ToPrecise(ParseSmallInt(value));
      if (!foreground) continue;
      // An mForegroundCallState after mPreciseCallState in the same block is ignored; one before
      // it is overwritten.
      if (key == "mPreciseCallState" || !blockHasPrecise) slots.back().foreground = foreground;
      if (key == "mPreciseCallState") blockHasPrecise = true;
    }
  }
  const SlotCallState* busiest = nullptr;
  for (const SlotCallState& slot : slots) {
    if (!slot.call) continue;
    // Strictly greater keeps the earliest slot on ties, so two idle slots give the first.
    if (!busiest || Busyness(slot.call) > Busyness(busiest->call)) busiest = &slot;
  }
  if (busiest) {
    registry.call = busiest->call;
    registry.foreground = busiest->foreground;
  }
  return registry;
}

}  // namespace dialer::adb
