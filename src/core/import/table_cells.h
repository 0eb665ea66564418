// The shape every table reader (CSV here, .xlsx in the store) hands its rows
// in: one row at a time to a sink, cells as UTF-8 with what kind of value
// each held, so that a sheet is never in memory whole, nor twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dialer {

enum class CellKind : std::uint8_t {
  kEmpty,
  // Text as the file holds it: leading zeros, spaces and all.
  kText,
  // A number whose exact digits are known: `text` holds them written out
  // ("13800138000", "8613800138000"; an integer stored in exponent form is
  // written out in full, a ".0" is dropped; a fraction keeps its point).
  kNumber,
  // A number whose digits were lost before it reached the file ("1.38E+10",
  // or more than 15 significant digits): `text` holds it as written, and it
  // cannot be dialled.
  kRoundedNumber,
};

struct TableCell {
  std::string_view text;  // UTF-8 (GBK when `gbk`); empty for kEmpty
  CellKind kind = CellKind::kEmpty;
  // The text is GBK already, as a GBK file's text is: it goes to the list
  // as it stands, with no conversion there and back.
  bool gbk = false;
};

// A table's cells kept for a while (the rows a guess or a choice is made on).
struct HeldCell {
  std::string text;
  CellKind kind = CellKind::kEmpty;
  bool gbk = false;
};
using HeldRow = std::vector<HeldCell>;

// The rows of a table from its first, header or not, in order, none left out:
// a reader fills a sheet's missing rows with rows of no cells and missing
// cells within a row with kEmpty ones. A row may be shorter than others: the
// cells past its end are empty. Cell texts (and the span) are valid only
// during the call.
class TableSink {
 public:
  virtual ~TableSink() = default;
  // False stops the reading (the read then ends with TableError::kStopped).
  virtual bool Row(std::span<const TableCell> cells) = 0;
  // How far the reading has come, in bytes of what the reader knows the
  // size of (a CSV's file, a worksheet's part); told now and then, never
  // more than `total`.
  virtual void Progress(std::uint64_t done, std::uint64_t total) {
    (void)done;
    (void)total;
  }
};

// Data rows of a table at most (a worksheet's own limit); a reader takes one
// row more, which may be a header, and fails past that.
inline constexpr std::size_t kMaxTableDataRows = 1'048'576;
inline constexpr std::size_t kMaxTableRows = kMaxTableDataRows + 1;
// Columns of a row at most (a worksheet's own limit).
inline constexpr std::size_t kMaxTableColumns = 16'384;
// Bytes of one cell's text at most; a longer cell fails the read rather than
// growing without bound.
inline constexpr std::size_t kMaxCellBytes = 64 * 1024;
// Bytes of one row's cells together at most, for the same reason.
inline constexpr std::size_t kMaxRowBytes = 1024 * 1024;

// Why a table could not be read. The texts shown for these are built in one
// place (core/import/table_summary.h), so both readers say the same thing.
enum class TableError : std::uint8_t {
  kNone,
  kStopped,          // the sink asked to stop
  kCannotOpen,       // the file cannot be opened or read
  kNotText,          // binary bytes where text was expected
  kUnclosedQuote,    // a quoted cell runs to the end of the file
  kCellTooLong,      // a cell past kMaxCellBytes
  kRowTooLong,       // a row past kMaxRowBytes
  kTooManyRows,      // past kMaxTableRows
  kTooManyColumns,   // past kMaxTableColumns
  kDamaged,          // a zip or XML part that does not read (truncated, corrupt)
  kEncrypted,        // a password-protected workbook
  kTooLarge,         // inflates past the caps (a zip bomb), or a string table past sane limits
  kForbiddenMarkup,  // a DOCTYPE or entity declaration in a part
  kNoSheet,          // a workbook without a worksheet
};

struct TableReadResult {
  TableError error = TableError::kNone;
  // The 1-based row (of the file's rows, header included) where the error
  // was found; 0 when it belongs to no row.
  std::uint64_t row = 0;
  // Rows handed to the sink.
  std::uint64_t rows = 0;

  bool Ok() const { return error == TableError::kNone; }
};

}  // namespace dialer
