// What the phone writes for one call: the reports of the plain modes, and in
// chaos mode the same reports through a misbehaving phone and network. Plain
// data, decided up front, so a seed gives the same call every time.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace phonesim {

enum class DropKind { Close, Rst, Silent };

const char* DropName(DropKind kind);

struct DropPlan {
  DropKind kind = DropKind::Close;
  int reconnectMs = 0;  // from the drop to the new connection
  int resetMs = 0;      // silent: from the drop to the reset of the abandoned connection
};

// One step of a call, run delayMs after the step before it: a write, or the
// drop of the connection.
struct Step {
  int delayMs = 0;
  std::string bytes;                // written in one write
  bool endsReport = false;          // the write completes at least one report
  std::optional<DropPlan> drop;     // set: the step drops the connection, writes nothing
  bool leaves = false;              // the phone closes its connection and ends, mid-call
  std::vector<std::string> events;  // chaos lines, printed when the step runs
};

struct StrayPlan {
  int openAfterMs = 0;  // from the start of the call
  int lifeMs = 0;       // from its connection to its close
  bool reset = false;   // closed with RST instead of FIN
};

struct CallPlan {
  std::vector<Step> steps;
  // Between this call and the next one, once the last step has settled.
  std::optional<DropPlan> dropAfterHangUp;
  std::optional<StrayPlan> stray;
};

// The writes of one call in the chosen --mode.
CallPlan PlainCall(const Options& options);

// Call callIndex (from 0) of a chaos run. The last call plans no drop after
// its hang-up, since the phone is about to leave anyway.
CallPlan ChaosCall(const Options& options, int callIndex, bool lastCall);

// Fields that are no status code, each ended by ";", GBK lead bytes always
// with their second byte. With mayHoldZero, a zero byte may start a field.
std::string Garbage(std::mt19937& rng, bool mayHoldZero);

// True when any of the four status codes appears in the bytes.
bool HoldsStatusCode(std::string_view bytes);

}  // namespace phonesim
