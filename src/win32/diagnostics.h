// Lines for support, off unless BATCH_DIALER_DEBUG=1 is in the environment:
// then to the debugger (OutputDebugString) and to stderr.
#pragma once

#include <string_view>

namespace dialer::win32 {

class Diagnostics {
 public:
  // Reads the switch once, at start.
  Diagnostics();
  bool Enabled() const { return enabled_; }
  // A line of UTF-8 text.
  void Write(std::string_view line) const;

 private:
  bool enabled_ = false;
};

}  // namespace dialer::win32
