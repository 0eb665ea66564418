// phone-sim's command line.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace phonesim {

inline constexpr int kExitOk = 0;
inline constexpr int kExitConnection = 1;
inline constexpr int kExitUsage = 2;

enum class Mode { Normal, Unanswered, Joined, Split, Zero, Garbage, Leave, LeaveRinging };

// The disorders chaos mode may pick from, as bits of ChaosOptions::kinds.
enum ChaosKind : unsigned {
  kChaosSplit = 1u << 0,    // a report cut into pieces written apart
  kChaosJoin = 1u << 1,     // a report written together with the next one
  kChaosCrlf = 1u << 2,     // CR LF after a report
  kChaosGarbage = 1u << 3,  // bytes that are no report, after the hang-up
  kChaosClose = 1u << 4,    // the connection closed cleanly, then a new one
  kChaosRst = 1u << 5,      // the connection reset (RST), then a new one
  kChaosSilent = 1u << 6,   // the connection abandoned unread, reset later
  kChaosStray = 1u << 7,    // a second connection that opens and closes
  kChaosAll = (1u << 8) - 1,
  kChaosDrops = kChaosClose | kChaosRst | kChaosSilent,
};

struct ChaosOptions {
  bool on = false;
  std::uint32_t seed = 0;
  unsigned kinds = kChaosAll;
  // Time the PC gets to read what was written before a connection is dropped.
  int settleMs = 300;
};

struct Options {
  QString host = QStringLiteral("127.0.0.1");
  // A phone of a team: the address its connections come from, which also
  // starts each of its output lines. Empty for the lone phone: the system
  // picks the address and the lines have no prefix.
  QString source;
  int port = 12345;
  int ringMs = 2000;
  int talkMs = 3000;
  int gapMs = 100;
  int calls = 0;
  int lingerMs = 0;
  int storm = 0;
  Mode mode = Mode::Normal;
  ChaosOptions chaos;

  // --phones: 0 for the lone phone of old, else the size of the team.
  int phones = 0;
  QString firstAddress = QStringLiteral("127.0.0.2");
  // --phone K:NAME=VALUE,...: each phone's own settings, in the order given.
  std::map<int, std::vector<std::pair<std::string, std::string>>> phoneSettings;
};

// Exits with kExitUsage on a bad command line, and with kExitOk after --help.
Options ParseOptions(int argc, char** argv);

// The phones of a --phones run, each with its source address, its own
// settings over the common ones, and a chaos seed of its own: the one given
// to it, or one drawn from the common seed and its number.
std::vector<Options> TeamOf(const Options& options);

// Phone `phone`'s (from 1) seed in a team run with the common seed `seed`.
std::uint32_t PhoneSeed(std::uint32_t seed, int phone);

}  // namespace phonesim
