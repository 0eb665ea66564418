/*
 * Parses, prints and queries the day's dialling periods, each held as start and end minutes since
 * midnight. Parse splits the text at commas and each part at its first dash; it reads the start
 * with 24:00 refused and the end with it allowed. ToText writes the periods back zero-padded
 * through ClockText. Contains and NextStart wrap past midnight with modulo arithmetic, so an end
 * of 24:00 acts as 0.
 */
#include "core/pacing/working_hours.h"

namespace dialer {
namespace {

std::string_view WithoutSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One or two digits, at most `most`.
std::optional<int> Digits(std::string_view text, int most) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > most) return std::nullopt;
  return value;
}

// "H:MM" or "HH:MM" to minutes since midnight; "24:00" only where allowed.
std::optional<int> ReadClock(std::string_view text, bool endOfDayAllowed) {
  text = WithoutSpaces(text);
  const std::size_t colon = text.find(':');
  // Exactly two digits must follow the colon: "9:05" is read, "9:5" is not. The hours may have one
  // or two digits.
  if (colon == std::string_view::npos || text.size() - colon - 1 != 2) return std::nullopt;
  const std::optional<int> hours = Digits(text.substr(0, colon), 24);
  const std::optional<int> minutes = Digits(text.substr(colon + 1), 59);
  if (!hours || !minutes) return std::nullopt;
  const int minute = *hours * 60 + *minutes;
  // Hours up to 24 pass Digits, so "24:30" (1470) is turned away here. "24:00" (1440) is accepted
  // only as an end.
  if (minute > WorkingHours::kMinutesPerDay ||
      (minute == WorkingHours::kMinutesPerDay && !endOfDayAllowed))
    return std::nullopt;
  return minute;
}

}  // namespace

std::optional<WorkingHours> WorkingHours::Parse(std::string_view text) {
  WorkingHours hours;
  // Only spaces count as blank here. A trailing comma leaves an empty last part with no dash,
  // which rejects the whole text.
  if (WithoutSpaces(text).empty()) return hours;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    const std::size_t dash = part.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::optional<int> start = ReadClock(part.substr(0, dash), false);
    const std::optional<int> end = ReadClock(part.substr(dash + 1), true);
    if (!start || !end) return std::nullopt;
    hours.periods_.push_back({*start, *end});
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return hours;
}

std::string ClockText(int minuteOfDay) {
  const int hours = minuteOfDay / 60;
  const int minutes = minuteOfDay % 60;
  return {static_cast<char>('0' + hours / 10), static_cast<char>('0' + hours % 10), ':',
          static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10)};
}

std::string WorkingHours::ToText() const {
  std::string text;
  for (const Period& period : periods_) {
    if (!text.empty()) text += ',';
    text += ClockText(period.start) + '-' + ClockText(period.end);
  }
  return text;
}

bool WorkingHours::Contains(int minuteOfDay) const {
  if (periods_.empty()) return true;
  for (const Period& period : periods_) {
    // 24:00 becomes 0, so "22:00-24:00" takes the wrapping branch: minute >= 1320 or minute < 0.
    const int end = period.end % kMinutesPerDay;
    // Equal ends mean the whole day, as with "08:00-08:00" or "00:00-24:00".
    if (period.start == end) return true;
    const bool inside = period.start < end ? minuteOfDay >= period.start && minuteOfDay < end
                                           : minuteOfDay >= period.start || minuteOfDay < end;
    if (inside) return true;
  }
  return false;
}

std::optional<int> WorkingHours::NextStart(int minuteOfDay) const {
  if (Contains(minuteOfDay)) return std::nullopt;
  int best = kMinutesPerDay;
  std::optional<int> next;
  for (const Period& period : periods_) {
    // Outside every period, no start equals the minute: the distance is 1 or more.
    const int ahead = (period.start - minuteOfDay + kMinutesPerDay) % kMinutesPerDay;
    if (ahead < best) {
      best = ahead;
      next = period.start;
    }
  }
  return next;
}

}  // namespace dialer
