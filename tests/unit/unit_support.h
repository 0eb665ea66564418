// Shared helpers of the core tests.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "text/fatal_error.h"

namespace dialer::test {

// A fatal error in a test throws this instead of ending the process.
struct FatalErrorRaised : std::runtime_error {
  FatalErrorRaised(std::optional<int> c, std::string m)
      : std::runtime_error("fatal error"), code(c), message(std::move(m)) {}
  std::optional<int> code;
  std::string message;
};

inline void ThrowOnFatalError() {
  SetFatalErrorHandler(
      [](std::optional<int> code, const Text& message) { throw FatalErrorRaised(code, message); });
}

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
