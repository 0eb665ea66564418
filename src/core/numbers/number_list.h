// The number list (its columns in row_schema.h) as the rest of the program sees it. Rows count
// from 0; a row that does not exist reads as the empty text and ignores writes.
#pragma once

#include <string_view>

#include "core/numbers/row_schema.h"
#include "core/text/text.h"

namespace dialer {

class NumberList {
 public:
  virtual ~NumberList() = default;
  // Adds a row of empty cells after the last one; returns its index.
  virtual int AppendRow() = 0;
  virtual void SetCellText(int row, int column, std::string_view text) = 0;
  virtual Text CellText(int row, int column) const = 0;
  virtual int RowCount() const = 0;
};

}  // namespace dialer
