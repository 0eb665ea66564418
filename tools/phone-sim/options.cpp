#include "options.h"

#include <QHostAddress>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace phonesim {
namespace {

const char kUsage[] =
    "Usage: phone-sim [options]\n"
    "\n"
    "Plays the phone for batch-dialer: connects to the PC, prints every dial\n"
    "command it receives and answers each with the status reports of a call.\n"
    "Calls are played one after another; a command that arrives during a call\n"
    "waits its turn. A command without a number places no call.\n"
    "\n"
    "Options:\n"
    "  --host ADDRESS  IPv4 address of the PC (default 127.0.0.1)\n"
    "  --port N        port of the PC (default 12345)\n"
    "  --ring-ms N     time from BCDH; to ZZTH; (default 2000)\n"
    "  --talk-ms N     time from ZZTH; to DHGD; (default 3000)\n"
    "  --mode MODE     how each call is reported (default normal):\n"
    "                    normal      BCDH; at once, ZZTH; after ring-ms, DHGD; after talk-ms\n"
    "                    unanswered  BCDH; at once, DHGD; after ring-ms (never answered)\n"
    "                    joined      BCDH; at once, then ZZTH;DHGD; in one write\n"
    "                                after ring-ms + talk-ms\n"
    "                    split       as normal, each report in two writes (\"ZZ\", \"TH;\")\n"
    "                    zero        as normal, then a lone zero byte after the hang-up\n"
    "                    garbage     as normal, with a write of garbage after each report\n"
    "  --gap-ms N      pause before the second write of a split report and before\n"
    "                  the extra write of the zero and garbage modes (default 100)\n"
    "  --calls N       close the connection after N calls have ended and exit\n"
    "                  (default 0: play calls until the PC closes the connection)\n"
    "  --linger-ms N   with --calls: keep the connection open N ms after the last\n"
    "                  call, printing (not playing) any dial that still comes\n"
    "  --chaos SEED    play the calls of normal mode through a misbehaving network\n"
    "                  and phone; the same SEED makes the same choices, call by call\n"
    "  --chaos-kinds LIST\n"
    "                  the disorders chaos mode picks from, comma-separated\n"
    "                  (default all of them):\n"
    "                    split    a report cut at random bytes into 2 or 3 writes\n"
    "                    join     a report written together with the next one\n"
    "                    crlf     CR LF after a report\n"
    "                    garbage  bytes that are no report after the hang-up\n"
    "                    close    the connection closed, then a new one made\n"
    "                    rst      the connection reset (RST), then a new one made\n"
    "                    silent   the connection abandoned: nothing more read or\n"
    "                             written on it, reset 300-1500 ms later; a new one made\n"
    "                    stray    a second connection that opens, reads nothing of\n"
    "                             use and closes after a short while\n"
    "  --settle-ms N   chaos: time between the last write on a connection and its\n"
    "                  drop, for the PC to read it (default 300)\n"
    "  --storm N       instead of playing calls: connect and close again N times,\n"
    "                  one connection after the other, then exit\n"
    "  --help          show this text\n"
    "\n"
    "Output: one line per event. 'dial NUMBER' for each dial command that reached\n"
    "the phone on its connection, 'call N ended', 'sent BYTES' for each write;\n"
    "in chaos mode 'chaos KIND ...' for each disorder played and 'lost WHERE\n"
    "NUMBER' for a dial command that arrived where the phone does not listen\n"
    "(WHERE: dropped, silent or stray).\n"
    "\n"
    "Exit status: 0 when the PC closed the connection, --calls was reached or the\n"
    "storm ended; 1 when a connection could not be made, 2 for a bad command line.\n";

[[noreturn]] void UsageError(const std::string& message) {
  std::fprintf(stderr, "phone-sim: %s\nTry 'phone-sim --help' for the options.\n", message.c_str());
  std::exit(kExitUsage);
}

long long ParseNumber(const std::string& option, const std::string& value, long long min,
                      long long max) {
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || errno != 0 || n < min || n > max)
    UsageError(option + " wants a whole number from " + std::to_string(min) + " to " +
               std::to_string(max) + ", not '" + value + "'");
  return n;
}

int ParseCount(const std::string& option, const std::string& value, int min, int max) {
  return static_cast<int>(ParseNumber(option, value, min, max));
}

Mode ParseMode(const std::string& value) {
  if (value == "normal") return Mode::Normal;
  if (value == "unanswered") return Mode::Unanswered;
  if (value == "joined") return Mode::Joined;
  if (value == "split") return Mode::Split;
  if (value == "zero") return Mode::Zero;
  if (value == "garbage") return Mode::Garbage;
  UsageError("unknown mode '" + value + "' (normal, unanswered, joined, split, zero, garbage)");
}

unsigned ParseChaosKinds(const std::string& list) {
  struct Named {
    const char* name;
    unsigned bit;
  };
  static const Named kKinds[] = {
      {"split", kChaosSplit},     {"join", kChaosJoin},   {"crlf", kChaosCrlf},
      {"garbage", kChaosGarbage}, {"close", kChaosClose}, {"rst", kChaosRst},
      {"silent", kChaosSilent},   {"stray", kChaosStray}, {"all", kChaosAll}};
  unsigned kinds = 0;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string name = list.substr(start, comma - start);
    const auto* found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                     [&](const Named& k) { return name == k.name; });
    if (found == std::end(kKinds))
      UsageError("unknown chaos kind '" + name +
                 "' (split, join, crlf, garbage, close, rst, silent, stray, all)");
    kinds |= found->bit;
    start = comma + 1;
  }
  return kinds;
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options options;
  bool kindsGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::string value;
    if (option == "--help" || option == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(kExitOk);
    }
    if (const std::size_t eq = option.find('=');
        eq != std::string::npos && option.rfind("--", 0) == 0) {
      value = option.substr(eq + 1);
      option.resize(eq);
      if (option == "--help") UsageError("--help takes no value");
    } else {
      static const char* const kValueOptions[] = {
          "--host", "--port",      "--ring-ms", "--talk-ms",     "--gap-ms",    "--calls",
          "--mode", "--linger-ms", "--chaos",   "--chaos-kinds", "--settle-ms", "--storm"};
      if (std::find(std::begin(kValueOptions), std::end(kValueOptions), option) ==
          std::end(kValueOptions))
        UsageError("unknown option '" + option + "'");
      if (i + 1 >= argc) UsageError("option " + option + " needs a value");
      value = argv[++i];
    }
    if (option == "--host") {
      QHostAddress address;
      if (!address.setAddress(QString::fromStdString(value)) ||
          address.protocol() != QAbstractSocket::IPv4Protocol)
        UsageError("--host wants an IPv4 address such as 192.168.1.20, not '" + value + "'");
      options.host = QString::fromStdString(value);
    } else if (option == "--port") {
      options.port = ParseCount(option, value, 1, 65535);
    } else if (option == "--ring-ms") {
      options.ringMs = ParseCount(option, value, 0, 3600000);
    } else if (option == "--talk-ms") {
      options.talkMs = ParseCount(option, value, 0, 3600000);
    } else if (option == "--gap-ms") {
      options.gapMs = ParseCount(option, value, 0, 60000);
    } else if (option == "--calls") {
      options.calls = ParseCount(option, value, 0, 1000000);
    } else if (option == "--linger-ms") {
      options.lingerMs = ParseCount(option, value, 0, 3600000);
    } else if (option == "--mode") {
      options.mode = ParseMode(value);
    } else if (option == "--chaos") {
      options.chaos.on = true;
      options.chaos.seed = static_cast<std::uint32_t>(ParseNumber(option, value, 0, 4294967295));
    } else if (option == "--chaos-kinds") {
      options.chaos.kinds = ParseChaosKinds(value);
      kindsGiven = true;
    } else if (option == "--settle-ms") {
      options.chaos.settleMs = ParseCount(option, value, 0, 60000);
    } else if (option == "--storm") {
      options.storm = ParseCount(option, value, 1, 10000000);
    } else {
      UsageError("unknown option '" + option + "'");
    }
  }
  if (kindsGiven && !options.chaos.on) UsageError("--chaos-kinds needs --chaos SEED");
  if (options.chaos.on && options.mode != Mode::Normal)
    UsageError("--chaos plays the calls of --mode normal only");
  if (options.storm > 0 && (options.chaos.on || options.calls > 0))
    UsageError("--storm places no calls: it goes with neither --chaos nor --calls");
  return options;
}

}  // namespace phonesim
