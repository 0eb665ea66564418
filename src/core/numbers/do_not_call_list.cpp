/*
 * Keeps the listed numbers' NumberKeys in a hash set and tests membership by the same key.
 */
#include "core/numbers/do_not_call_list.h"

#include "core/numbers/normalized_number.h"

namespace dialer {

DoNotCallList DoNotCallList::FromLines(const TextList& lines) {
  DoNotCallList list;
  for (const Text& line : lines)
    if (const std::uint64_t key = NumberKey(line); key != 0) list.keys_.insert(key);
  return list;
}

bool DoNotCallList::Holds(std::string_view number) const {
  const std::uint64_t key = NumberKey(number);
  // Key 0, a number with nothing in it, never matches.
  return key != 0 && keys_.contains(key);
}

}  // namespace dialer
