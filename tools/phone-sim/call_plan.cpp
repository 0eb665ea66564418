#include "call_plan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "sim_output.h"

namespace phonesim {
namespace {

// Fields that equal no status code, some of them close to one.
const std::string kPlainGarbage = "zzth; DHGD;DHG;\xB2\xA6;\xFF\xFE;;0;";

constexpr std::array<std::string_view, 4> kCodes = {"BCDH", "DHDJ", "ZZTH", "DHGD"};

// Chances, in percent, of each disorder in a chaos call.
constexpr int kCrlfPercent = 30;         // per report
constexpr int kJoinPercent = 30;         // per two reports next to each other
constexpr int kSplitPercent = 35;        // per write
constexpr int kGarbagePercent = 35;      // per call
constexpr int kGarbageTailPercent = 50;  // of the garbage: in the hang-up's own write
constexpr int kDropPercent = 30;         // per call
constexpr int kMidCallDropPercent = 40;  // of the drops: inside the call, not after it
constexpr int kStrayPercent = 20;        // per call

int Between(std::mt19937& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

bool Chance(std::mt19937& rng, int percent) { return Between(rng, 0, 99) < percent; }

// One write of a chaos call before it is cut into pieces.
struct Write {
  std::string bytes;
  int atMs = 0;                         // from the start of the call
  std::vector<std::size_t> reportEnds;  // offsets just past each report's ";"
  std::size_t reportBytes = 0;          // the reports; garbage may follow them
  bool garbageMayGoAlone = false;       // a cut may part the garbage from the reports
  std::vector<std::string> events;
};

std::string GarbageField(std::mt19937& rng) {
  static const std::string_view kAscii = " \t\r\nabcxyzDGHJBTZ0189-+#*,.";
  switch (Between(rng, 0, 6)) {
    case 0: {  // a code with some letters in lower case
      std::string field(kCodes[static_cast<std::size_t>(Between(rng, 0, 3))]);
      const std::size_t surely = static_cast<std::size_t>(Between(rng, 0, 3));
      for (std::size_t i = 0; i < field.size(); ++i)
        if (i == surely || Chance(rng, 40))
          field[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(field[i])));
      return field;
    }
    case 1:  // the start of a code
      return std::string(kCodes[static_cast<std::size_t>(Between(rng, 0, 3))].substr(
          0, static_cast<std::size_t>(Between(rng, 1, 3))));
    case 2: {
      std::string field;
      for (int n = Between(rng, 1, 8); n > 0; --n)
        field.push_back(
            kAscii[static_cast<std::size_t>(Between(rng, 0, static_cast<int>(kAscii.size()) - 1))]);
      return field;
    }
    case 3: {  // GBK characters, each lead byte with its second byte
      std::string field;
      for (int n = Between(rng, 1, 3); n > 0; --n) {
        field.push_back(static_cast<char>(Between(rng, 0x81, 0xFE)));
        int trail = Between(rng, 0x40, 0xFD);
        if (trail >= 0x7F) ++trail;  // 0x7F is no second byte
        field.push_back(static_cast<char>(trail));
      }
      return field;
    }
    case 4:
      return {};
    case 5:
      return "\r\n";
    default: {  // letters of the codes in any order
      static const std::string_view kLetters = "BCDHJZTG";
      std::string field;
      for (int n = Between(rng, 2, 6); n > 0; --n)
        field.push_back(kLetters[static_cast<std::size_t>(
            Between(rng, 0, static_cast<int>(kLetters.size()) - 1))]);
      return field;
    }
  }
}

std::vector<DropKind> EnabledDrops(unsigned kinds) {
  std::vector<DropKind> drops;
  if (kinds & kChaosClose) drops.push_back(DropKind::Close);
  if (kinds & kChaosRst) drops.push_back(DropKind::Rst);
  if (kinds & kChaosSilent) drops.push_back(DropKind::Silent);
  return drops;
}

// The three reports of an answered call, some followed by CR LF, grouped into
// writes: a report joined to the one before it goes out with it, when the
// later one is due.
std::vector<Write> ReportWrites(const Options& o, unsigned kinds, std::mt19937& rng) {
  struct Report {
    std::string_view code;
    int atMs;
  };
  const Report reports[] = {{"BCDH", 0}, {"ZZTH", o.ringMs}, {"DHGD", o.ringMs + o.talkMs}};
  std::vector<Write> writes;
  for (std::size_t i = 0; i < std::size(reports); ++i) {
    const bool crlf = (kinds & kChaosCrlf) && Chance(rng, kCrlfPercent);
    const bool join = i > 0 && (kinds & kChaosJoin) && Chance(rng, kJoinPercent);
    if (!join) writes.emplace_back();
    Write& w = writes.back();
    if (join)
      w.events.push_back("chaos join " + std::string(reports[i].code) + " with the report before");
    w.bytes += std::string(reports[i].code) + ";";
    w.reportEnds.push_back(w.bytes.size());
    if (crlf) {
      w.bytes += "\r\n";
      w.events.push_back("chaos crlf after " + std::string(reports[i].code));
    }
    w.atMs = reports[i].atMs;
    w.reportBytes = w.bytes.size();
  }
  return writes;
}

// Garbage after the hang-up: in the hang-up's own write (where it may hold a
// zero byte, as nothing that matters follows it there), or as a write of its
// own a moment later (never with a zero byte: a report written after it could
// arrive in the same read and be cut off).
void AddGarbage(std::vector<Write>& writes, std::mt19937& rng) {
  Write& last = writes.back();
  if (Chance(rng, kGarbageTailPercent)) {
    const bool mayHoldZero = Chance(rng, 50);
    const std::string garbage = Garbage(rng, mayHoldZero);
    last.bytes += garbage;
    last.garbageMayGoAlone = garbage.find('\0') == std::string::npos;
    last.events.push_back("chaos garbage after the hang-up: " + Shown(garbage));
    return;
  }
  Write alone;
  alone.bytes = Garbage(rng, false);
  alone.atMs = last.atMs;
  alone.events.push_back("chaos garbage alone: " + Shown(alone.bytes));
  writes.push_back(std::move(alone));
}

// Where a write may be cut: inside its reports, and between the reports and
// the garbage when the garbage may travel alone. Garbage is never cut: a cut
// inside a GBK character would pair its second byte with what follows.
std::vector<std::size_t> CutPlaces(const Write& w) {
  std::vector<std::size_t> places;
  for (std::size_t at = 1; at < w.reportBytes; ++at) places.push_back(at);
  if (w.garbageMayGoAlone && w.bytes.size() > w.reportBytes) places.push_back(w.reportBytes);
  return places;
}

// The write as steps: whole, or cut in 2 or 3 pieces at random places with a
// short pause between them, so that they arrive in reads of their own.
std::vector<Step> Pieces(const Write& w, int delayMs, bool split, std::mt19937& rng) {
  std::vector<std::size_t> cuts;
  std::vector<std::size_t> places = CutPlaces(w);
  if (split && !places.empty()) {
    std::shuffle(places.begin(), places.end(), rng);
    cuts.assign(places.begin(), places.begin() + std::min<std::ptrdiff_t>(
                                                     Between(rng, 1, 2),
                                                     static_cast<std::ptrdiff_t>(places.size())));
    std::sort(cuts.begin(), cuts.end());
  }
  cuts.push_back(w.bytes.size());
  std::vector<Step> steps;
  std::size_t from = 0;
  std::string shownPieces;
  for (std::size_t to : cuts) {
    Step s;
    s.delayMs = steps.empty() ? delayMs : Between(rng, 15, 60);
    s.bytes = w.bytes.substr(from, to - from);
    s.endsReport = std::any_of(w.reportEnds.begin(), w.reportEnds.end(),
                               [&](std::size_t end) { return from < end && end <= to; });
    shownPieces += (shownPieces.empty() ? "" : " | ") + Shown(s.bytes);
    steps.push_back(std::move(s));
    from = to;
  }
  steps.front().events = w.events;
  if (steps.size() > 1)
    steps.front().events.push_back("chaos split in " + std::to_string(steps.size()) +
                                   " writes: " + shownPieces);
  return steps;
}

DropPlan PlanDrop(const std::vector<DropKind>& drops, std::mt19937& rng) {
  DropPlan drop;
  drop.kind = drops[static_cast<std::size_t>(Between(rng, 0, static_cast<int>(drops.size()) - 1))];
  // Long enough, often, for the PC's next tick (once a second) to find the
  // phone gone: its dial then goes nowhere, or to a connection no one reads.
  drop.reconnectMs =
      drop.kind == DropKind::Silent ? Between(rng, 100, 1500) : Between(rng, 50, 1200);
  drop.resetMs = Between(rng, 300, 1500);
  return drop;
}

}  // namespace

const char* DropName(DropKind kind) {
  switch (kind) {
    case DropKind::Close:
      return "close";
    case DropKind::Rst:
      return "rst";
    case DropKind::Silent:
      return "silent";
  }
  return "?";
}

bool HoldsStatusCode(std::string_view bytes) {
  return std::any_of(kCodes.begin(), kCodes.end(), [&](std::string_view code) {
    return bytes.find(code) != std::string_view::npos;
  });
}

std::string Garbage(std::mt19937& rng, bool mayHoldZero) {
  for (;;) {
    std::string garbage;
    bool zeroPlaced = false;
    for (int fields = Between(rng, 1, 5); fields > 0; --fields) {
      // Only at the start of a field: what stands before a zero byte in a read
      // then ends in ";" and so is never the start of a report held back.
      if (mayHoldZero && !zeroPlaced && Chance(rng, 40)) {
        garbage.push_back('\0');
        zeroPlaced = true;
      }
      garbage += GarbageField(rng);
      garbage.push_back(';');
    }
    if (!HoldsStatusCode(garbage)) return garbage;
  }
}

CallPlan PlainCall(const Options& o) {
  auto write = [](int delayMs, std::string bytes, bool endsReport) {
    Step s;
    s.delayMs = delayMs;
    s.bytes = std::move(bytes);
    s.endsReport = endsReport;
    return s;
  };
  auto leave = [](int delayMs) {
    Step s;
    s.delayMs = delayMs;
    s.leaves = true;
    return s;
  };
  CallPlan plan;
  switch (o.mode) {
    case Mode::Unanswered:
      plan.steps = {write(0, "BCDH;", true), write(o.ringMs, "DHGD;", true)};
      break;
    case Mode::Joined:
      plan.steps = {write(0, "BCDH;", true), write(o.ringMs + o.talkMs, "ZZTH;DHGD;", true)};
      break;
    case Mode::Split:
      plan.steps = {write(0, "BC", false),        write(o.gapMs, "DH;", true),
                    write(o.ringMs, "ZZ", false), write(o.gapMs, "TH;", true),
                    write(o.talkMs, "DH", false), write(o.gapMs, "GD;", true)};
      break;
    case Mode::Zero:
      plan.steps = {write(0, "BCDH;", true), write(o.ringMs, "ZZTH;", true),
                    write(o.talkMs, "DHGD;", true), write(o.gapMs, std::string(1, '\0'), false)};
      break;
    case Mode::Garbage:
      plan.steps = {write(0, "BCDH;", true),        write(o.gapMs, kPlainGarbage, false),
                    write(o.ringMs, "ZZTH;", true), write(o.gapMs, kPlainGarbage, false),
                    write(o.talkMs, "DHGD;", true), write(o.gapMs, kPlainGarbage, false)};
      break;
    case Mode::Leave:
      plan.steps = {leave(o.gapMs)};
      break;
    case Mode::LeaveRinging:
      plan.steps = {write(0, "BCDH;", true), leave(o.ringMs)};
      break;
    case Mode::Normal:
      plan.steps = {write(0, "BCDH;", true), write(o.ringMs, "ZZTH;", true),
                    write(o.talkMs, "DHGD;", true)};
      break;
  }
  return plan;
}

CallPlan ChaosCall(const Options& o, int callIndex, bool lastCall) {
  const unsigned kinds = o.chaos.kinds;
  std::seed_seq seed{o.chaos.seed, static_cast<std::uint32_t>(callIndex)};
  std::mt19937 rng(seed);

  std::vector<Write> writes = ReportWrites(o, kinds, rng);
  if ((kinds & kChaosGarbage) && Chance(rng, kGarbagePercent)) AddGarbage(writes, rng);

  CallPlan plan;
  // Steps of the writes, and after which step a drop inside the call may go:
  // behind a write that completes a report and is not the last one.
  std::vector<std::size_t> dropPlaces;
  int previousAtMs = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const Write& w = writes[i];
    const bool alone = w.reportEnds.empty();  // garbage written by itself
    const int delayMs = alone ? Between(rng, 10, 60) : w.atMs - previousAtMs;
    const bool split = !alone && (kinds & kChaosSplit) && Chance(rng, kSplitPercent);
    for (Step& s : Pieces(w, delayMs, split, rng)) plan.steps.push_back(std::move(s));
    previousAtMs = w.atMs;
    if (i + 1 < writes.size() && !alone && !writes[i + 1].reportEnds.empty())
      dropPlaces.push_back(plan.steps.size());
  }

  const std::vector<DropKind> drops = EnabledDrops(kinds);
  if (!drops.empty() && Chance(rng, kDropPercent)) {
    const bool inside = !dropPlaces.empty() && Chance(rng, kMidCallDropPercent);
    const std::size_t place = inside ? dropPlaces[static_cast<std::size_t>(Between(
                                           rng, 0, static_cast<int>(dropPlaces.size()) - 1))]
                                     : 0;
    const DropPlan drop = PlanDrop(drops, rng);
    if (inside) {
      Step s;
      s.delayMs = o.chaos.settleMs;
      s.drop = drop;
      plan.steps.insert(plan.steps.begin() + static_cast<std::ptrdiff_t>(place), std::move(s));
    } else if (!lastCall) {
      plan.dropAfterHangUp = drop;
    }
  }

  if ((kinds & kChaosStray) && Chance(rng, kStrayPercent)) {
    StrayPlan stray;
    // Often still open when the PC dials next, so the dial goes to it.
    stray.openAfterMs = Between(rng, 0, o.ringMs + o.talkMs + 1000);
    stray.lifeMs = Between(rng, 100, 1200);
    stray.reset = Chance(rng, 50);
    plan.stray = stray;
  }
  return plan;
}

}  // namespace phonesim
