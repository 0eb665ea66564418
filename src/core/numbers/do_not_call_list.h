// The numbers never to dial (免打扰.txt), compared in the normal form.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "core/text/text.h"

namespace dialer {

class DoNotCallList {
 public:
  // One number a line; blank lines count for nothing.
  static DoNotCallList FromLines(const TextList& lines);

  bool Holds(std::string_view number) const;
  bool Empty() const { return keys_.empty(); }

 private:
  std::unordered_set<std::uint64_t> keys_;
};

}  // namespace dialer
