/*
 * Feeds rows into a NumberIndex a slice at a time, then drops do-not-call rows from the repeats
 * found.
 */
#include "core/numbers/repeat_check.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace dialer {

RepeatCheck::RepeatCheck(const RowStore& rows, int firstNew, std::vector<int> doNotCall)
    : index_(rows),
      firstNew_(firstNew),
      count_(rows.RowCount()),
      doNotCall_(std::move(doNotCall)) {}

bool RepeatCheck::Step(int rows) {
  // Compared with the rows left, not summed, so a huge `rows` cannot overflow int.
  const int end = rows >= count_ - next_ ? count_ : next_ + rows;
  index_.AddRows(next_, end, firstNew_, repeated_);
  next_ = end;
  return Done();
}

std::vector<int> RepeatCheck::Repeated() const {
  std::vector<int> repeated;
  // Both vectors are in row order, as set_difference needs.
  std::ranges::set_difference(repeated_, doNotCall_, std::back_inserter(repeated));
  return repeated;
}

std::vector<int> RepeatedRows(const RowStore& rows, int firstNew) {
  if (firstNew >= rows.RowCount()) return {};
  RepeatCheck check(rows, firstNew, {});
  check.Step(rows.RowCount());
  return check.Repeated();
}

}  // namespace dialer
