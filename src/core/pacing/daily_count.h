// The batch's dials of one local calendar day: what the pacer counts against
// the daily cap and the journal keeps across the program's end.
#pragma once

#include <cstdint>

namespace dialer {

struct DailyCount {
  // The local date as yyyymmdd (20250131); 0 before any dial.
  std::int32_t day = 0;
  std::int32_t dials = 0;
  friend bool operator==(const DailyCount&, const DailyCount&) = default;
};

}  // namespace dialer
