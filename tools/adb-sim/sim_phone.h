// The simulated phone behind adb-sim: it answers the shell commands the
// adb link sends from a call plan, one plan entry per dial, in turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace adbsim {

enum class CallKind {
  Answered,    // rings, is answered, talks, ends
  Busy,        // off-hook briefly, then idle again without ever being active
  Unanswered,  // rings until the end-call key (or max-ring-ms)
  Stall,       // as Answered, but the phone stops answering shell commands
  Garbage,     // as Answered, every other dumpsys answer is garbage
};

struct PhoneOptions {
  std::vector<CallKind> plan = {CallKind::Answered};
  std::int64_t ringMs = 2000;
  std::int64_t talkMs = 3000;
  std::int64_t busyMs = 1500;
  std::int64_t maxRingMs = 60000;
  // How long the phone stays silent on a Stall call; 0 = for ever.
  std::int64_t stallMs = 0;
  // A phone that reports the precise foreground state; without it the dump
  // holds mCallState only.
  bool precise = true;
  // Two SIM slots, the calls on the second.
  bool dualSim = false;
};

class SimPhone {
 public:
  explicit SimPhone(PhoneOptions options) : options_(std::move(options)) {}

  // The output of a shell command at that time; nullopt when the phone does
  // not answer. Lines for the log go to log.
  std::optional<std::string> Shell(const std::string& command, std::int64_t nowMs,
                                   std::vector<std::string>& log);

  // The telephony registry dump at that time (after the call's end, idle).
  std::string Dump(std::int64_t nowMs);

 private:
  struct State {
    int call = 0;        // mCallState
    int foreground = 0;  // precise foreground call state
  };
  State StateAt(std::int64_t nowMs);
  void EndCallIfOver(std::int64_t nowMs, std::vector<std::string>& log);

  PhoneOptions options_;
  int calls_ = 0;
  bool inCall_ = false;
  CallKind kind_ = CallKind::Answered;
  std::int64_t dialAt_ = 0;
  std::optional<std::int64_t> endedAt_;
  bool wasActive_ = false;
  int dumps_ = 0;
};

// The digits of the number in an "am start ... -d tel:..." command, %23
// turned back into '#'; empty when the command holds no tel: URI.
std::string NumberOfDial(const std::string& command);

}  // namespace adbsim
