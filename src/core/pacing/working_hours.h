// The periods of the day the batch may dial in: "09:00-12:00,13:30-18:00".
// A period whose end comes before its start runs past midnight into the next
// day ("22:00-02:00"); one whose end equals its start is the whole day; no
// period at all is the whole day too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dialer {

class WorkingHours {
 public:
  static constexpr int kMinutesPerDay = 24 * 60;

  // Minutes since midnight. The start is below kMinutesPerDay; the end may be
  // kMinutesPerDay ("24:00"), which is midnight at the end of the day.
  struct Period {
    int start;
    int end;
  };

  // The whole day.
  WorkingHours() = default;

  // The periods of a text as the settings hold it: periods "H:MM-H:MM" (hours
  // of one or two digits) separated by commas, spaces allowed around each
  // part; empty or only spaces is the whole day. Nothing when any part cannot
  // be read: a bad period is never quietly dropped, which would dial at hours
  // the user excluded.
  static std::optional<WorkingHours> Parse(std::string_view text);

  // The text Parse reads back to the same periods: "09:00-12:00,13:30-18:00";
  // empty for the whole day.
  std::string ToText() const;

  bool AllDay() const { return periods_.empty(); }
  const std::vector<Period>& Periods() const { return periods_; }

  // Whether a minute of the day (0 to 1439) lies in a period: its start
  // included, its end not.
  bool Contains(int minuteOfDay) const;

  // The start of the first period that begins after that minute, as a minute
  // of the day (perhaps tomorrow's, and so smaller); nothing when that
  // minute lies in a period.
  std::optional<int> NextStart(int minuteOfDay) const;

  friend bool operator==(const WorkingHours&, const WorkingHours&);

 private:
  std::vector<Period> periods_;
};

inline bool operator==(const WorkingHours::Period& a, const WorkingHours::Period& b) {
  return a.start == b.start && a.end == b.end;
}
inline bool operator==(const WorkingHours& a, const WorkingHours& b) {
  return a.periods_ == b.periods_;
}

// "13:30" for a minute of the day; "24:00" for kMinutesPerDay.
std::string ClockText(int minuteOfDay);

}  // namespace dialer
