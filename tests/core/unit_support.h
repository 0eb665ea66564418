// Shared helpers of the core tests.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "common/fatal_error_catcher.h"

namespace dialer::test {

// Bytes written as hex pairs, for readable expectations: Hex("B2 A6").
inline std::string Hex(const std::string& pairs) {
  std::string bytes;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i] == ' ') continue;
    bytes.push_back(static_cast<char>(std::stoi(pairs.substr(i++, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace dialer::test
