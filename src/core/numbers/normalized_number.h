// The one form in which two spellings of a number are compared: what makes
// "138 0013 8000", "+86 13800138000" and "138-0013-8000" the same number.
// Only for comparing; the list keeps and dials each number as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dialer {

// Digits only: spaces, tabs, '-', '(', ')' and '.' are dropped, and so is a
// '+' in front; then "+86", "0086" or "86" before an 11-digit number that
// starts with 1 (a mobile number) is dropped. A number with any other
// character has no digit form and is compared as written. Empty for a
// number with nothing in it.
std::string NormalizedNumber(std::string_view number);

// NormalizedNumber as 64 bits, for sets of millions of numbers: exact for up
// to 18 digits (every telephone number), a hash beyond. 0 only for a number
// with nothing in it, which is never the same as another.
std::uint64_t NumberKey(std::string_view number);

}  // namespace dialer
