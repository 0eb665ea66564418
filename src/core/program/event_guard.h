// What a handler's exception does, on both platforms: every event the
// program handles runs through GuardEvent at the edge where the platform
// hands it over.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace dialer {

// A failed allocation is the fatal error (box, exit code -1) and does not
// return. Any other exception ends only the handler that threw: it is written
// as a line for support and the program goes on. Ending the program there
// would take the user's list and the batch in hand with it, while the rest of
// the program's state (every event is journalled before the next) is whole.
std::string AfterHandlerFailed(const std::exception& error);

// Runs `work`; `diagnostic` gets the line for support when it throws.
template <typename Work, typename Diagnostic>
void GuardEvent(Work&& work, Diagnostic&& diagnostic) {
  try {
    std::forward<Work>(work)();
  } catch (const std::exception& error) {
    std::forward<Diagnostic>(diagnostic)(AfterHandlerFailed(error));
  }
}

}  // namespace dialer
