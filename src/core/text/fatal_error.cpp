#include "core/text/fatal_error.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

FatalErrorHandler& Handler() {
  static FatalErrorHandler handler;
  return handler;
}

}  // namespace

FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

void FatalError(std::optional<int> code, std::string_view message) {
  const Text text(message);
  if (Handler()) {
    Handler()(code, text);
  } else {
    const Text shown = FatalErrorText(code, text);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // No exit step and no destructors: the program ends here, as it is.
  std::_Exit(kExitFatal);
}

Text FatalErrorText(std::optional<int> code, std::string_view message) {
  Text text = ConcatText({texts::kFatalHeading, "\r\n\r\n"});
  if (code) text += ConcatText({texts::kFatalCodeLabel, IntToText(*code), "\r\n\r\n"});
  text += ConcatText({texts::kFatalMessageLabel, message, "\r\n"});
  return text;
}

Text AllocationFailureMessage(std::size_t bytes) {
  // The message has one %d; the count goes where it stands.
  const std::string_view pattern = texts::kErrorAllocation;
  const std::size_t at = pattern.find("%d");
  return ConcatText({pattern.substr(0, at), std::to_string(bytes), pattern.substr(at + 2)});
}

}  // namespace dialer
