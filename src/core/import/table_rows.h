// The rows a table file gives, as its readers hand them over.
// (A stand-in until the shared table shape lands; the readers adapt to it.)
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace dialer {

enum class CellKind {
  Empty,
  String,         // text as it stands, UTF-8
  ExactNumber,    // a number whose digits are all known: an integer written out in full
  RoundedNumber,  // a number that lost digits or has a fraction: it cannot be dialled
};

struct TableCell {
  std::string text;  // UTF-8
  CellKind kind = CellKind::Empty;
};

using TableRow = std::vector<TableCell>;

// The data rows a table may hold, below its header.
inline constexpr std::size_t kMaxTableRows = 1048576;

class TableSink {
 public:
  virtual ~TableSink() = default;
  virtual void AddRow(const TableRow& row) = 0;
};

}  // namespace dialer
