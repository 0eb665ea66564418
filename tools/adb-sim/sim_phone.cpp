/*
 * Answers adb-sim's shell commands as a phone would: an "am start" with a tel: URI starts a call
 * whose kind is taken from the plan in turn, and "dumpsys telephony.registry" reports that call's
 * state, which StateAt derives from the time since the dial. Shell is the entry point and first
 * runs EndCallIfOver, so a call whose timeline has run out is marked ended and logged only when
 * the next command arrives. Dump and the end-call key read the same call fields.
 */
#include "sim_phone.h"

namespace adbsim {

// Copies from just past "tel:" up to a quote, a space or the end; e.g. "... -d tel:12%2334'" gives
// "12#34", while any other percent escape is copied unchanged.
std::string NumberOfDial(const std::string& command) {
  const std::size_t at = command.find("tel:");
  if (at == std::string::npos) return {};
  std::string number;
  for (std::size_t i = at + 4; i < command.size(); ++i) {
    const char c = command[i];
    if (c == '\'' || c == '"' || c == ' ') break;
    if (c == '%' && command.compare(i, 3, "%23") == 0) {
      number.push_back('#');
      i += 2;
    } else {
      number.push_back(c);
    }
  }
  return number;
}

// With ringMs 2000 and talkMs 3000, an Answered call reads {2,3} at 100 ms, {2,4} at 1500, {2,1}
// at 4000 and idle from 5000; Busy and Unanswered calls never reach foreground 1.
SimPhone::State SimPhone::StateAt(std::int64_t nowMs) {
  if (!inCall_) return {};
  const std::int64_t t = nowMs - dialAt_;
  switch (kind_) {
    case CallKind::Answered:
    case CallKind::Stall:
    case CallKind::Garbage:
      if (t < 200) return {2, 3};                                // dialing
      if (t < options_.ringMs) return {2, 4};                    // alerting
      if (t < options_.ringMs + options_.talkMs) return {2, 1};  // active
      return {};
    case CallKind::Busy:
      return t < options_.busyMs ? State{2, 4} : State{};
    case CallKind::Unanswered:
      return t < options_.maxRingMs ? State{2, 4} : State{};
  }
  return {};
}

// wasActive_ is set only when some command lands in the active window, so a call whose active
// phase passes between two commands is logged as never active.
void SimPhone::EndCallIfOver(std::int64_t nowMs, std::vector<std::string>& log) {
  if (!inCall_) return;
  const State state = StateAt(nowMs);
  if (state.foreground == 1) wasActive_ = true;
  if (state.call != 0) return;
  inCall_ = false;
  endedAt_ = nowMs;
  log.push_back("call " + std::to_string(calls_) + " ended" + (wasActive_ ? "" : " never active"));
}

std::string SimPhone::Dump(std::int64_t nowMs) {
  const State state = StateAt(nowMs);
  const auto block = [this](int call, int foreground) {
    std::string text =
        "    mCallState=" + std::to_string(call) + "\n" + "    mCallIncomingNumber=\n";
    if (options_.precise) {
      text += "    mRingingCallState=0\n    mForegroundCallState=" + std::to_string(foreground) +
              "\n    mBackgroundCallState=0\n"
              "    mPreciseCallState=Ringing call state: 0, Foreground call state: " +
              std::to_string(foreground) +
              ", Background call state: 0, Disconnect cause: -1, Precise disconnect cause: -1\n";
    }
    return text;
  };
  std::string dump = "last known state:\n";
  if (options_.dualSim) {
    dump += "  Phone Id=0\n" + block(0, 0) + "  Phone Id=1\n" + block(state.call, state.foreground);
  } else {
    dump += "  Phone Id=0\n" + block(state.call, state.foreground);
  }
  dump += "local logs:\n  notifyCallState: state=0\n";
  return dump;
}

std::optional<std::string> SimPhone::Shell(const std::string& command, std::int64_t nowMs,
                                           std::vector<std::string>& log) {
  log.push_back("asked " + command);
  EndCallIfOver(nowMs, log);
  // Silence comes before all else, so even the end-call key goes unanswered; with stallMs 0 it
  // lasts until EndCallIfOver ends the call on its Answered timeline.
  if (inCall_ && kind_ == CallKind::Stall &&
      (options_.stallMs == 0 || nowMs - dialAt_ < options_.stallMs)) {
    log.push_back("silent");
    return std::nullopt;
  }
  if (command.starts_with("am start")) {
    const std::string number = NumberOfDial(command);
    if (number.empty()) return "Error: no data URI\n";
    ++calls_;
    // With plan {Answered, Busy}, calls 1 and 3 are Answered and call 2 is Busy.
    kind_ = options_.plan[static_cast<std::size_t>(calls_ - 1) % options_.plan.size()];
    inCall_ = true;
    wasActive_ = false;
    dialAt_ = nowMs;
    log.push_back("dial " + number);
    return "Starting: Intent { act=android.intent.action.CALL dat=tel:xxxxxxx }\n";
  }
  if (command == "dumpsys telephony.registry") {
    // dumps_ is never reset, so the first, third, fifth ... such dump overall is garbage, counted
    // across calls.
    if (inCall_ && kind_ == CallKind::Garbage && dumps_++ % 2 == 0)
      return std::string("\x01\xfe garbage mCallState=?\n\0\0", 26);
    return Dump(nowMs);
  }
  if (command == "input keyevent KEYCODE_ENDCALL" || command == "input keyevent 6") {
    log.push_back("hangup");
    if (inCall_) {
      if (StateAt(nowMs).foreground == 1) wasActive_ = true;
      inCall_ = false;
      endedAt_ = nowMs;
      log.push_back("call " + std::to_string(calls_) + " ended by key" +
                    (wasActive_ ? "" : " never active"));
    }
    return "";
  }
  return "/system/bin/sh: " + command.substr(0, command.find(' ')) + ": not found\n";
}

}  // namespace adbsim
