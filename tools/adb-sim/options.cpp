/*
 * Turns adb-sim's command line into Options, reading the arguments left to right: two flags stand
 * alone, and every other option takes the argument after it as its value. Any bad option or value
 * prints a message and exits with kExitUsage, and --help prints the usage and exits with kExitOk,
 * so a returned Options has passed every check. A repeated option keeps its last value.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace adbsim {
namespace {

// The --help text, also the reference for the plan names and the log lines the scripts read.
const char kUsage[] =
    "Usage: adb-sim [options]\n"
    "\n"
    "Plays an Android phone with USB debugging on, reached over TCP: listens on\n"
    "127.0.0.1 for an adb server (adb connect 127.0.0.1:PORT), speaks the device\n"
    "side of adb's transport protocol without authentication, and answers the\n"
    "shell commands of batch-dialer's adb link from a call plan:\n"
    "  am start -a android.intent.action.CALL -d tel:N   places the next call\n"
    "  dumpsys telephony.registry                        the call state now\n"
    "  input keyevent KEYCODE_ENDCALL                    ends the call\n"
    "\n"
    "Options:\n"
    "  --port N          port to listen on (default 0: any free port)\n"
    "  --plan LIST       the calls, comma-separated, one per dial, repeated from\n"
    "                    the start when used up (default answered):\n"
    "                      answered    dialing, alerting for ring-ms, active for\n"
    "                                  talk-ms, then idle\n"
    "                      busy        alerting for busy-ms, then idle, never active\n"
    "                      unanswered  alerting until the end-call key or max-ring-ms\n"
    "                      stall       as answered, but no shell command is answered\n"
    "                                  from the dial on (for stall-ms; 0 = for ever)\n"
    "                      garbage     as answered, every other dumpsys is garbage\n"
    "  --ring-ms N       (default 2000)\n"
    "  --talk-ms N       (default 3000)\n"
    "  --busy-ms N       (default 1500)\n"
    "  --max-ring-ms N   (default 60000)\n"
    "  --stall-ms N      (default 0)\n"
    "  --no-precise      report mCallState only: a phone that cannot tell ringing\n"
    "                    from talking\n"
    "  --dual-sim        two SIM slots, the calls on the second\n"
    "  --model NAME      the model the phone names (default SimPhone)\n"
    "  --log FILE        also append the log lines to FILE\n"
    "  --help            show this text\n"
    "\n"
    "Output: 'listening 127.0.0.1:PORT' first, then one line per event:\n"
    "'connected', 'disconnected', 'asked COMMAND' for every shell command,\n"
    "'dial NUMBER', 'hangup', 'silent' (a command left unanswered),\n"
    "'call N ended' (with ' by key' and/or ' never active').\n"
    "\n"
    "Exit status: 1 when the port cannot be had, 2 for a bad command line;\n"
    "otherwise it runs until killed.\n";

// Never returns, so parsers can call it and go on as if the value were good.
[[noreturn]] void UsageError(const std::string& message) {
  std::fprintf(stderr, "adb-sim: %s\nTry 'adb-sim --help' for the options.\n", message.c_str());
  std::exit(kExitUsage);
}

// Accepts only a whole decimal within 0..max. "12x" stops strtoll at 'x' and fails the end check,
// "-5" fails n < 0, a value past long long sets errno, and an empty value is rejected even though
// strtoll would give 0.
long long ParseNumber(const std::string& option, const std::string& value, long long max) {
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || errno != 0 || n < 0 || n > max)
    UsageError(option + " wants a number from 0 to " + std::to_string(max));
  return n;
}

// Splits on commas, and every piece must be a known name, empty pieces included, so the result is
// never empty. "busy,stall" reads "busy" (end 4) and then "stall" (npos clamped to 10), and start
// 11 ends the loop. "busy," leaves an empty last piece and is refused, as is "".
std::vector<CallKind> ParsePlan(const std::string& list) {
  std::vector<CallKind> plan;
  std::size_t start = 0;
  // The <= lets the piece after the last comma, or the whole of a comma-free list, be read.
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(',', start), list.size());
    const std::string name = list.substr(start, end - start);
    if (name == "answered")
      plan.push_back(CallKind::Answered);
    else if (name == "busy")
      plan.push_back(CallKind::Busy);
    else if (name == "unanswered")
      plan.push_back(CallKind::Unanswered);
    else if (name == "stall")
      plan.push_back(CallKind::Stall);
    else if (name == "garbage")
      plan.push_back(CallKind::Garbage);
    else
      UsageError("unknown call in --plan: '" + name + "'");
    start = end + 1;
  }
  return plan;
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options options;
  // One day in milliseconds, 86,400,000, the largest time any option takes.
  constexpr long long kMostMs = 24LL * 3600 * 1000;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // Exits on the spot, so options after --help are never read or checked.
    if (option == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(kExitOk);
    }
    if (option == "--no-precise") {
      options.phone.precise = false;
      continue;
    }
    if (option == "--dual-sim") {
      options.phone.dualSim = true;
      continue;
    }
    // An option that wants a value but comes last fails here, so an unknown option in last place
    // reports "wants a value" rather than "unknown option".
    if (i + 1 >= argc) UsageError(option == "" ? "empty option" : option + " wants a value");
    // The value is taken even if it looks like an option: "--port --log" reads "--log" as the port
    // and fails the number check.
    const std::string value = argv[++i];
    if (option == "--port")
      options.port = static_cast<int>(ParseNumber(option, value, 65535));
    else if (option == "--plan")
      options.phone.plan = ParsePlan(value);
    else if (option == "--ring-ms")
      options.phone.ringMs = ParseNumber(option, value, kMostMs);
    else if (option == "--talk-ms")
      options.phone.talkMs = ParseNumber(option, value, kMostMs);
    else if (option == "--busy-ms")
      options.phone.busyMs = ParseNumber(option, value, kMostMs);
    else if (option == "--max-ring-ms")
      options.phone.maxRingMs = ParseNumber(option, value, kMostMs);
    else if (option == "--stall-ms")
      options.phone.stallMs = ParseNumber(option, value, kMostMs);
    else if (option == "--model")
      options.model = value;
    else if (option == "--log")
      options.logPath = value;
    else
      UsageError("unknown option " + option);
  }
  return options;
}

}  // namespace adbsim
