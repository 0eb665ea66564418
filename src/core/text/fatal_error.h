// The one fatal path of the program: a box with the error, then the end.
// The core only builds the text; the application installs the handler that
// shows the box and ends the process. Tests install one that throws.
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <optional>
#include <string_view>

#include "core/text/text.h"

namespace dialer {

inline constexpr int kErrorCodeIndexPastEnd = 1;

// The process's exit code after the fatal error (a Windows caller sees
// 0xFFFFFFFF, a POSIX one and wine's caller 255).
inline constexpr int kExitFatal = -1;

using FatalErrorHandler = std::function<void(std::optional<int> code, const Text& message)>;

// Replaces the handler (the box); returns the previous one. Without a handler
// the error is written to stderr. Either way the process then ends with
// kExitFatal.
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler);

// Does not return (unless a test's handler throws).
[[noreturn]] void FatalError(std::optional<int> code, std::string_view message);

// "运行时出错!" with the code (when there is one) and the message, laid out with
// CR LF as the box shows it.
Text FatalErrorText(std::optional<int> code, std::string_view message);

// Thrown where an allocation of ours fails and its size is known; the event
// dispatch turns it into the fatal "分配 N 字节内存失败!".
class AllocationFailure : public std::bad_alloc {
 public:
  explicit AllocationFailure(std::size_t bytes) : bytes_(bytes) {}
  std::size_t Bytes() const { return bytes_; }

 private:
  std::size_t bytes_;
};

// "分配 N 字节内存失败!" for a failed allocation of N bytes.
Text AllocationFailureMessage(std::size_t bytes);

}  // namespace dialer
