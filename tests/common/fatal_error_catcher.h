// Tests turn the fatal error into an exception they can expect.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/text/fatal_error.h"

namespace dialer::test {

// Not a std::exception: the edge where a handler's exceptions end
// (GuardEvent) must let it through, as the real fatal error ends the process.
struct FatalErrorRaised {
  FatalErrorRaised(std::optional<int> c, std::string m) : code(c), message(std::move(m)) {}
  std::optional<int> code;
  std::string message;
};

inline void ThrowOnFatalError() {
  SetFatalErrorHandler(
      [](std::optional<int> code, const Text& message) { throw FatalErrorRaised(code, message); });
}

}  // namespace dialer::test
