/*
 * Turns phone-sim's command line into Options, printing the usage text or an error and exiting
 * when it must. ParseOptions walks argv left to right, taking each value either after "=" or from
 * the next argument, and sends the call-shaping options through ApplyCallOption, which the
 * per-phone settings share. --phone settings are only stored as raw name and value pairs; TeamOf
 * later copies the common options once per phone, gives each a consecutive source address and its
 * own chaos seed, and applies those pairs. ParseOptions runs TeamOf once itself, so a bad
 * per-phone setting is reported before any connection.
 */
#include "options.h"

#include <QHostAddress>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

namespace phonesim {
namespace {

// Printed unchanged by --help and -h; the option names listed are the ones the parser below
// accepts.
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
    "                    leave       no report: closes the connection gap-ms after\n"
    "                                the dial and ends (a phone gone before BCDH;)\n"
    "                    leave-ringing  BCDH; at once, then closes the connection\n"
    "                                after ring-ms and ends (gone mid-call)\n"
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
    "  --phones N      play a team of N phones at once (1 to 1000), each from its\n"
    "                  own address: the first from --first-address, the next\n"
    "                  from the address after it, and so on. Each phone plays\n"
    "                  as the lone phone does, on connections of its own, with\n"
    "                  the options above; with --chaos each draws its choices\n"
    "                  from a seed of its own, made from SEED and its number\n"
    "  --first-address ADDRESS\n"
    "                  the first phone's address (default 127.0.0.2; on Linux\n"
    "                  every 127.x.y.z address is the machine's own)\n"
    "  --phone K:NAME=VALUE[,NAME=VALUE...]\n"
    "                  with --phones: phone K's (from 1) own settings in place of\n"
    "                  the common ones; NAME is mode, ring-ms, talk-ms, gap-ms,\n"
    "                  calls, linger-ms, chaos (a SEED, or off), chaos-kinds (the\n"
    "                  kinds joined by +, e.g. close+rst) or settle-ms. May be\n"
    "                  given more than once.\n"
    "  --help          show this text\n"
    "\n"
    "Output: one line per event. 'dial NUMBER' for each dial command that reached\n"
    "the phone on its connection, 'call N ended', 'sent BYTES' for each write;\n"
    "in chaos mode 'chaos KIND ...' for each disorder played and 'lost WHERE\n"
    "NUMBER' for a dial command that arrived where the phone does not listen\n"
    "(WHERE: dropped, silent or stray). With --phones each line starts with the\n"
    "address of the phone it tells of, e.g. '127.0.0.3 dial 13900000001'.\n"
    "\n"
    "Exit status: 0 when the PC closed the connection, --calls was reached or the\n"
    "storm ended; 1 when a connection could not be made, 2 for a bad command line.\n"
    "With --phones the program ends when every phone has ended, with 1 when any\n"
    "phone could not connect.\n";

// Never returns: the process ends with kExitUsage, which is what lets ParseMode end without a
// return statement.
[[noreturn]] void UsageError(const std::string& message) {
  std::fprintf(stderr, "phone-sim: %s\nTry 'phone-sim --help' for the options.\n", message.c_str());
  std::exit(kExitUsage);
}

long long ParseNumber(const std::string& option, const std::string& value, long long min,
                      long long max) {
  char* end = nullptr;
  // errno is cleared first because strtoll sets it only on overflow, so a stale value would reject
  // a good number.
  errno = 0;
  const long long n = std::strtoll(value.c_str(), &end, 10);
  // value.empty() is tested because strtoll leaves end at the terminator for "", which would
  // otherwise pass as 0; "12x" fails on *end and "99999999999999999999" on errno. strtoll accepts
  // leading blanks and a sign, so " 5" and "+5" parse.
  if (value.empty() || *end != '\0' || errno != 0 || n < min || n > max)
    UsageError(option + " wants a whole number from " + std::to_string(min) + " to " +
               std::to_string(max) + ", not '" + value + "'");
  return n;
}

int ParseCount(const std::string& option, const std::string& value, int min, int max) {
  // min and max are ints, so a value that passed the range check fits and the cast keeps it.
  return static_cast<int>(ParseNumber(option, value, min, max));
}

// Names are matched exactly, so "Normal" is rejected.
Mode ParseMode(const std::string& value) {
  if (value == "normal") return Mode::Normal;
  if (value == "unanswered") return Mode::Unanswered;
  if (value == "joined") return Mode::Joined;
  if (value == "split") return Mode::Split;
  if (value == "zero") return Mode::Zero;
  if (value == "garbage") return Mode::Garbage;
  if (value == "leave") return Mode::Leave;
  if (value == "leave-ringing") return Mode::LeaveRinging;
  UsageError("unknown mode '" + value +
             "' (normal, unanswered, joined, split, zero, garbage, leave, leave-ringing)");
}

// separator is ',' on the command line and '+' inside --phone, where ',' already parts the
// settings. The result replaces any earlier list rather than adding to it, and naming a kind twice
// changes nothing.
unsigned ParseChaosKinds(const std::string& list, char separator) {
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
  // Looping while start <= size makes an empty list, an empty item as in "split,,rst", or a
  // trailing separator yield an empty name, which no entry matches, so it is rejected.
  while (start <= list.size()) {
    // min turns npos into the end, so the last item runs to the end of the list and start then
    // passes size, ending the loop.
    const std::size_t comma = std::min(list.find(separator, start), list.size());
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

// The options that shape a phone's calls, common or of one phone. Returns
// false for an option that is none of them.
bool ApplyCallOption(Options& options, const std::string& option, const std::string& value,
                     char kindsSeparator, bool& kindsGiven) {
  // Ranges are inclusive, and a later occurrence of an option overwrites an earlier one.
  if (option == "--ring-ms") {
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
    // Any --chaos turns chaos on; only a per-phone "chaos=off", handled in TeamOf, turns it off
    // again.
    options.chaos.on = true;
    // The bounds cover every 32-bit value, so the cast keeps the seed as given.
    options.chaos.seed = static_cast<std::uint32_t>(ParseNumber(option, value, 0, 4294967295));
  } else if (option == "--chaos-kinds") {
    options.chaos.kinds = ParseChaosKinds(value, kindsSeparator);
    kindsGiven = true;
  } else if (option == "--settle-ms") {
    options.chaos.settleMs = ParseCount(option, value, 0, 60000);
  } else {
    return false;
  }
  return true;
}

// `who` is "--" for the common options, else the phone's "--phone K: ".
void CheckCalls(const Options& options, bool kindsGiven, const std::string& who) {
  // dashes puts "--" before the other option named in the message only for the common options,
  // giving "--chaos-kinds needs --chaos SEED" against "--phone 3: chaos-kinds needs chaos SEED".
  const std::string dashes = who == "--" ? "--" : "";
  if (kindsGiven && !options.chaos.on)
    UsageError(who + "chaos-kinds needs " + dashes + "chaos SEED");
  if (options.chaos.on && options.mode != Mode::Normal)
    UsageError(who + "chaos plays the calls of " + dashes + "mode normal only");
}

std::optional<quint32> Ipv4(const std::string& text) {
  QHostAddress address;
  if (!address.setAddress(QString::fromStdString(text)) ||
      address.protocol() != QAbstractSocket::IPv4Protocol)
    return std::nullopt;
  return address.toIPv4Address();
}

// --phone K:NAME=VALUE,...
void AddPhoneSettings(Options& options, const std::string& value) {
  const std::size_t colon = value.find(':');
  if (colon == std::string::npos)
    UsageError("--phone wants K:NAME=VALUE[,NAME=VALUE...], not '" + value + "'");
  // K is from 1 to 1000; repeated --phone options for the same K append to one list, so when
  // TeamOf applies it in order the later setting wins.
  const int phone = ParseCount("--phone's K", value.substr(0, colon), 1, 1000);
  auto& settings = options.phoneSettings[phone];
  const std::string list = value.substr(colon + 1);
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string item = list.substr(start, comma - start);
    const std::size_t eq = item.find('=');
    // Only the NAME=VALUE shape with a non-empty name is checked here; names and values are
    // checked when TeamOf applies them, so "mode=" passes now and fails later in ParseMode.
    if (eq == std::string::npos || eq == 0)
      UsageError("--phone " + std::to_string(phone) + ": '" + item + "' is not NAME=VALUE");
    settings.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    start = comma + 1;
  }
}

}  // namespace

// std::seed_seq mixes the common seed, a fixed word and the phone's number, and one 32-bit word is
// drawn from it, so the same SEED and K give the same seed on every run and each phone's seed is
// made from its own K.
std::uint32_t PhoneSeed(std::uint32_t seed, int phone) {
  std::seed_seq mixed{seed, 0x70686F6Eu, static_cast<std::uint32_t>(phone)};
  std::uint32_t drawn = 0;
  mixed.generate(&drawn, &drawn + 1);
  return drawn;
}

std::vector<Options> TeamOf(const Options& options) {
  std::vector<Options> team;
  const quint32 first = Ipv4(options.firstAddress.toStdString()).value_or(0);
  for (int k = 1; k <= options.phones; ++k) {
    Options phone = options;
    // Cleared so each copy describes a lone phone with no team settings of its own.
    phone.phones = 0;
    phone.phoneSettings.clear();
    phone.source = QHostAddress(first + static_cast<quint32>(k - 1)).toString();
    // Derived before the phone's own settings; an own chaos=SEED replaces it with SEED itself, not
    // passed through PhoneSeed.
    if (phone.chaos.on) phone.chaos.seed = PhoneSeed(options.chaos.seed, k);
    bool kindsGiven = false;
    const std::string who = "--phone " + std::to_string(k) + ": ";
    if (const auto own = options.phoneSettings.find(k); own != options.phoneSettings.end())
      for (const auto& [name, value] : own->second) {
        // Only turns chaos off; a chaos-kinds setting for this phone then fails in CheckCalls.
        if (name == "chaos" && value == "off") {
          phone.chaos.on = false;
        } else if (name == "host" || name == "port" || name == "storm" || name == "phones" ||
                   !ApplyCallOption(phone, "--" + name, value, '+', kindsGiven)) {
          UsageError(who + "'" + name + "' is no setting of one phone");
        }
      }
    // Checked on the merged options, so a common --mode split with a phone's own chaos=7 is
    // refused for that phone.
    CheckCalls(phone, kindsGiven, who);
    team.push_back(std::move(phone));
  }
  return team;
}

// Options take effect left to right, so a bad option before --help ends the run with an error
// before the help is printed.
Options ParseOptions(int argc, char** argv) {
  Options options;
  bool kindsGiven = false;
  bool firstAddressGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::string value;
    if (option == "--help" || option == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(kExitOk);
    }
    // The NAME=VALUE form is taken only for arguments starting "--"; its name is not checked
    // against kValueOptions, so an unknown one reaches the final branch and is refused there.
    if (const std::size_t eq = option.find('=');
        eq != std::string::npos && option.rfind("--", 0) == 0) {
      value = option.substr(eq + 1);
      option.resize(eq);
      if (option == "--help") UsageError("--help takes no value");
    } else {
      static const char* const kValueOptions[] = {
          "--host",      "--port",  "--ring-ms",   "--talk-ms",       "--gap-ms",
          "--calls",     "--mode",  "--linger-ms", "--chaos",         "--chaos-kinds",
          "--settle-ms", "--storm", "--phones",    "--first-address", "--phone"};
      if (std::find(std::begin(kValueOptions), std::end(kValueOptions), option) ==
          std::end(kValueOptions))
        UsageError("unknown option '" + option + "'");
      if (i + 1 >= argc) UsageError("option " + option + " needs a value");
      // The next argument is taken as the value whatever it looks like, so "--mode --calls" sets
      // mode "--calls", which ParseMode refuses.
      value = argv[++i];
    }
    if (option == "--host") {
      if (!Ipv4(value))
        UsageError("--host wants an IPv4 address such as 192.168.1.20, not '" + value + "'");
      options.host = QString::fromStdString(value);
    } else if (option == "--port") {
      options.port = ParseCount(option, value, 1, 65535);
    } else if (option == "--storm") {
      options.storm = ParseCount(option, value, 1, 10000000);
    } else if (option == "--phones") {
      options.phones = ParseCount(option, value, 1, 1000);
    } else if (option == "--first-address") {
      if (!Ipv4(value))
        UsageError("--first-address wants an IPv4 address such as 127.0.0.2, not '" + value + "'");
      options.firstAddress = QString::fromStdString(value);
      firstAddressGiven = true;
    } else if (option == "--phone") {
      AddPhoneSettings(options, value);
    } else if (!ApplyCallOption(options, option, value, ',', kindsGiven)) {
      UsageError("unknown option '" + option + "'");
    }
  }
  // Cross-checks run only after every argument is read, so the order of the options does not
  // matter to them.
  CheckCalls(options, kindsGiven, "--");
  if (options.storm > 0 && (options.chaos.on || options.calls > 0 || options.phones > 0))
    UsageError("--storm places no calls: it goes with neither --chaos, --calls nor --phones");
  if (options.phones == 0 && (firstAddressGiven || !options.phoneSettings.empty()))
    UsageError("--first-address and --phone go with --phones N");
  // The last key of phoneSettings is checked against the number of phones; e.g. --phones 3 with
  // --phone 5:mode=joined is refused.
  if (!options.phoneSettings.empty() && options.phoneSettings.rbegin()->first > options.phones)
    UsageError("--phone " + std::to_string(options.phoneSettings.rbegin()->first) +
               ": there are only " + std::to_string(options.phones) + " phones");
  if (options.phones > 0) {
    const quint32 first = *Ipv4(options.firstAddress.toStdString());
    if (first > 0xFFFFFFFFu - static_cast<quint32>(options.phones - 1))
      UsageError("--first-address: " + std::to_string(options.phones) +
                 " addresses from it run past 255.255.255.255");
    TeamOf(options);  // each phone's own settings checked now, before any connection
  }
  return options;
}

}  // namespace phonesim
