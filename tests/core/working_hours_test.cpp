// The periods of the day the batch dials in: how a text reads, and which
// minutes lie inside and when the next period starts.
#include "core/pacing/working_hours.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dialer {
namespace working_hours_test {

TEST(WorkingHoursTest, ReadsPeriodsAndWritesThemBack) {
  struct Case {
    const char* text;
    const char* written;  // nullptr: cannot be read
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"09:00-12:00,13:30-18:00", "09:00-12:00,13:30-18:00"},
      {" 9:00 - 12:00 , 13:30-18:00 ", "09:00-12:00,13:30-18:00"},
      {"22:00-02:00", "22:00-02:00"},
      {"08:00-08:00", "08:00-08:00"},
      {"18:00-24:00", "18:00-24:00"},
      {"00:00-24:00", "00:00-24:00"},
      {"23:59-00:00", "23:59-00:00"},
      // Anything unreadable refuses the whole text: dropping one period
      // would dial at hours the user excluded.
      {"09:00-12:00,", nullptr},
      {",09:00-12:00", nullptr},
      {"09:00-12:00,,13:00-14:00", nullptr},
      {"09:00", nullptr},
      {"09:00-", nullptr},
      {"9-12", nullptr},
      {"09:0-12:00", nullptr},
      {"09:000-12:00", nullptr},
      {"24:00-08:00", nullptr},
      {"08:00-24:01", nullptr},
      {"25:00-26:00", nullptr},
      {"09:60-12:00", nullptr},
      {"-1:00-12:00", nullptr},
      {"09:00-12:00-13:00", nullptr},
      {"09:00~12:00", nullptr},
      {"09：00-12：00", nullptr},
      {"a9:00-12:00", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<WorkingHours> hours = WorkingHours::Parse(c.text);
    if (c.written == nullptr) {
      EXPECT_FALSE(hours.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(hours.has_value()) << c.text;
    EXPECT_EQ(hours->ToText(), c.written) << c.text;
    EXPECT_EQ(WorkingHours::Parse(hours->ToText()), hours) << c.text;
  }
}

TEST(WorkingHoursTest, InsideOutsideAndTheNextStart) {
  constexpr int kNone = -1;
  struct Case {
    const char* periods;
    const char* at;
    int nextStart;  // minute of the day; kNone: inside
  };
  const auto minute = [](const char* clock) {
    return ((clock[0] - '0') * 10 + clock[1] - '0') * 60 + (clock[3] - '0') * 10 + clock[4] - '0';
  };
  const Case cases[] = {
      // Empty and start == end: the whole day.
      {"", "00:00", kNone},
      {"", "23:59", kNone},
      {"13:00-13:00", "12:59", kNone},
      {"00:00-24:00", "23:59", kNone},
      // One period: its start is in, its end is out.
      {"09:00-18:00", "08:59", minute("09:00")},
      {"09:00-18:00", "09:00", kNone},
      {"09:00-18:00", "17:59", kNone},
      {"09:00-18:00", "18:00", minute("09:00")},
      {"09:00-18:00", "23:59", minute("09:00")},
      {"09:00-18:00", "00:00", minute("09:00")},
      // Several a day: lunch, and the next one of the day or tomorrow's first.
      {"09:00-12:00,13:30-18:00", "12:00", minute("13:30")},
      {"09:00-12:00,13:30-18:00", "13:29", minute("13:30")},
      {"09:00-12:00,13:30-18:00", "13:30", kNone},
      {"09:00-12:00,13:30-18:00", "19:00", minute("09:00")},
      {"13:30-18:00,09:00-12:00", "07:00", minute("09:00")},
      // Adjacent periods leave no gap.
      {"09:00-12:00,12:00-15:00", "12:00", kNone},
      {"09:00-12:00,12:00-15:00", "11:59", kNone},
      {"09:00-12:00,12:00-15:00", "15:00", minute("09:00")},
      // Across midnight.
      {"22:00-02:00", "21:59", minute("22:00")},
      {"22:00-02:00", "22:00", kNone},
      {"22:00-02:00", "23:59", kNone},
      {"22:00-02:00", "00:00", kNone},
      {"22:00-02:00", "01:59", kNone},
      {"22:00-02:00", "02:00", minute("22:00")},
      {"18:00-24:00", "23:59", kNone},
      {"18:00-24:00", "00:00", minute("18:00")},
      {"22:00-02:00,06:00-09:00", "03:00", minute("06:00")},
      {"22:00-02:00,06:00-09:00", "10:00", minute("22:00")},
  };
  for (const Case& c : cases) {
    const std::optional<WorkingHours> hours = WorkingHours::Parse(c.periods);
    ASSERT_TRUE(hours.has_value()) << c.periods;
    const std::string what = std::string(c.periods) + " at " + c.at;
    EXPECT_EQ(hours->Contains(minute(c.at)), c.nextStart == kNone) << what;
    EXPECT_EQ(hours->NextStart(minute(c.at)).value_or(kNone), c.nextStart) << what;
  }
}

}  // namespace working_hours_test
}  // namespace dialer
