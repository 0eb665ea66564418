// Tests turn the fatal error into an exception they can expect.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "core/text/fatal_error.h"

namespace dialer::test {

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

}  // namespace dialer::test
