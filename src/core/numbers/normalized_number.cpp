#include "core/numbers/normalized_number.h"

namespace dialer {
namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '-' || c == '(' || c == ')' || c == '.';
}

// The digits of the number into `digits` (at most `room` of them, the rest
// only counted); false when a character is neither a digit nor a separator.
// The bytes of a two-byte GBK character are never digits or separators, so
// they end the digit form as they should.
template <typename Digit>
bool ForEachDigit(std::string_view number, Digit digit) {
  std::size_t i = 0;
  while (i < number.size() && IsSeparator(number[i])) ++i;
  if (i < number.size() && number[i] == '+') ++i;
  for (; i < number.size(); ++i) {
    const char c = number[i];
    if (c >= '0' && c <= '9')
      digit(c);
    else if (!IsSeparator(c))
      return false;
  }
  return true;
}

// How many leading digits are a country prefix of a mobile number.
std::size_t CountryPrefix(std::string_view digits) {
  const auto mobile = [&](std::size_t prefix) {
    return digits.size() == prefix + 11 && digits[prefix] == '1';
  };
  if (digits.starts_with("0086") && mobile(4)) return 4;
  if (digits.starts_with("86") && mobile(2)) return 2;
  return 0;
}

std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::string NormalizedNumber(std::string_view number) {
  std::string digits;
  if (!ForEachDigit(number, [&digits](char c) { digits.push_back(c); })) return std::string(number);
  digits.erase(0, CountryPrefix(digits));
  return digits;
}

std::uint64_t NumberKey(std::string_view number) {
  // The common case without an allocation: up to 20 digits in place.
  char buffer[20];
  std::size_t count = 0;
  const bool digitsOnly = ForEachDigit(number, [&](char c) {
    if (count < sizeof buffer) buffer[count] = c;
    ++count;
  });
  if (!digitsOnly) {
    // Never equal to a digit form: those keys have the top bit clear.
    return Fnv1a(number) | 1ull << 63;
  }
  if (count == 0) return 0;
  if (count > sizeof buffer) return Fnv1a(NormalizedNumber(number)) | 1ull << 63;
  std::string_view digits(buffer, count);
  digits.remove_prefix(CountryPrefix(digits));
  if (digits.empty()) return 0;
  if (digits.size() > 18) return Fnv1a(digits) | 1ull << 63;
  // A leading 1 keeps leading zeros apart: "0101" and "101" differ.
  std::uint64_t key = 1;
  for (char c : digits) key = key * 10 + static_cast<std::uint64_t>(c - '0');
  return key;  // below 2 * 10^18, so the top bit stays clear
}

}  // namespace dialer
