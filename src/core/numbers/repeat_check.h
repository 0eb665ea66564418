// The check of the rows an import added for numbers the list already held
// (or an earlier new row), a slice at a time, so that ten million rows do not
// hold the window for a second. Between slices the list's other cells may
// change; its numbers and its row count must not.
#pragma once

#include <vector>

#include "core/numbers/number_index.h"
#include "core/numbers/row_store.h"

namespace dialer {

class RepeatCheck {
 public:
  // `doNotCall`: new rows found on the do-not-call list, in row order.
  RepeatCheck(const RowStore& rows, int firstNew, std::vector<int> doNotCall);

  // Checks up to `rows` more rows of the list; true once all are checked.
  bool Step(int rows);
  bool Done() const { return next_ >= count_; }

  // In row order. A repeat that is also not to be called is only the latter.
  std::vector<int> Repeated() const;
  const std::vector<int>& DoNotCall() const { return doNotCall_; }

 private:
  NumberIndex index_;
  int firstNew_;
  int count_;
  int next_ = 0;
  std::vector<int> repeated_;
  std::vector<int> doNotCall_;
};

// The rows from `firstNew` on whose number an earlier row of the list (new or
// not) already holds, in row order: the later copies; checked all at once.
std::vector<int> RepeatedRows(const RowStore& rows, int firstNew);

}  // namespace dialer
