/*
 * Reads the system clock as whole milliseconds since 1970, dropping finer ticks.
 */
#include "core/pacing/wall_clock.h"

#include <chrono>

namespace dialer {

std::int64_t SystemWallClock::NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace dialer
