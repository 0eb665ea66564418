// Wall time for pacing: what the batch waits for is the PC's clock and its
// calendar, not the ticks of the event loop. Tests replace it.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <utility>

namespace dialer {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Milliseconds since 1970 (UTC). Finer than seconds so that a pause of N
  // seconds lasts N seconds from the call end, not up to one less.
  virtual std::int64_t NowMilliseconds() = 0;
  // The PC's local time at that second; nothing when the system cannot tell.
  virtual std::optional<std::tm> LocalTime(std::int64_t secondsSince1970) = 0;
};

// The PC's clock; the local calendar comes from the platform
// (PlatformServices::LocalTime), which alone knows the time zone.
class SystemWallClock : public WallClock {
 public:
  using LocalTimeOf = std::function<std::optional<std::tm>(std::int64_t secondsSince1970)>;
  explicit SystemWallClock(LocalTimeOf localTime) : localTime_(std::move(localTime)) {}

  std::int64_t NowMilliseconds() override;
  std::optional<std::tm> LocalTime(std::int64_t secondsSince1970) override {
    return localTime_(secondsSince1970);
  }

 private:
  LocalTimeOf localTime_;
};

}  // namespace dialer
