#include "core/program/event_guard.h"

#include <new>
#include <optional>

#include "core/text/fatal_error.h"

namespace dialer {

std::string AfterHandlerFailed(const std::exception& error) {
  if (const auto* failure = dynamic_cast<const AllocationFailure*>(&error))
    FatalError(std::nullopt, AllocationFailureMessage(failure->Bytes()));
  // An allocation deep inside a library; its size is not known here.
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
    FatalError(std::nullopt, AllocationFailureMessage(0));
  return std::string("unexpected error in a handler: ") + error.what();
}

}  // namespace dialer
