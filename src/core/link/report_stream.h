// The status reports of one connection, read by read. TCP keeps no message
// boundaries, so a read may end in the middle of a code: that unfinished code
// is held and the connection's next read continues it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/link/message_codec.h"

namespace dialer {

class ReportStream {
 public:
  // Most bytes ever held: the longest code less its last letter.
  static constexpr std::size_t kMaxHeld = LongestStatusCode() - 1;

  // The codes in this read, the held start of a code before it included. A
  // read that ends in a proper prefix of a code, with no ";" after it, keeps
  // that prefix for the next read; nothing else is kept.
  std::vector<StatusCode> Feed(std::string_view read);

  std::string_view Held() const { return held_; }

 private:
  std::string held_;
};

}  // namespace dialer
