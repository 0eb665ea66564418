// A clock and a source of chance that the pacing tests set by hand. The
// clock's local time is UTC: the calendar is what matters, not the zone.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "core/pacing/random_source.h"
#include "core/pacing/wall_clock.h"

namespace dialer::test {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
inline std::int64_t DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

inline std::tm CivilFromSeconds(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  std::tm tm{};
  tm.tm_year = static_cast<int>(yearOfEra + era * 400 + (month <= 2)) - 1900;
  tm.tm_mon = static_cast<int>(month) - 1;
  tm.tm_mday = static_cast<int>(day);
  tm.tm_hour = static_cast<int>(rest / 3600);
  tm.tm_min = static_cast<int>(rest / 60 % 60);
  tm.tm_sec = static_cast<int>(rest % 60);
  return tm;
}

class FakeWallClock : public WallClock {
 public:
  // The moment as a date and a time of day.
  void Set(int year, int month, int day, int hour, int minute, int second = 0) {
    milliseconds_ =
        ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60000 + second * 1000;
  }
  void Advance(std::int64_t milliseconds) { milliseconds_ += milliseconds; }
  void AdvanceSeconds(std::int64_t seconds) { Advance(seconds * 1000); }
  // A system that cannot tell its local time.
  bool localTimeKnown = true;

  std::int64_t NowMilliseconds() override { return milliseconds_; }
  std::optional<std::tm> LocalTime(std::int64_t secondsSince1970) override {
    if (!localTimeKnown) return std::nullopt;
    return CivilFromSeconds(secondsSince1970);
  }

 private:
  std::int64_t milliseconds_ = 0;
};

// Answers from a script (each clamped into the range asked), else the middle
// of the range; remembers every range asked.
class FakeRandomSource : public RandomSource {
 public:
  std::deque<int> script;
  std::vector<std::pair<int, int>> asked;

  int UniformInt(int lo, int hi) override {
    asked.emplace_back(lo, hi);
    if (hi < lo) hi = lo;
    int value = lo + (hi - lo) / 2;
    if (!script.empty()) {
      value = script.front();
      script.pop_front();
    }
    return value < lo ? lo : value > hi ? hi : value;
  }
};

}  // namespace dialer::test
