// A list file that holds a table, read by whichever reader knows its kind
// (CSV in the core, workbooks in the store beside the results writers). The
// reader finds the sheet, reads its cells as they are written and hands the
// rows over one at a time; which column is the number, the name or the
// remark is decided by the TableImporter the rows go to.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>
#include <string>

#include "core/import/table_cells.h"
#include "core/numbers/file_handle.h"

namespace dialer {

enum class TableFileKind {
  NotTable,        // read as a number file, as before
  Table,           // a table this reader reads
  EncryptedTable,  // a workbook protected by a password: it cannot be read
};

struct TableFileOutcome {
  TableError failure = TableError::kNone;
  // For the diagnostics: the part and what the library said. UTF-8.
  std::string detail;
  // The sheet read (UTF-8; empty for a CSV) and the rows it gave, header
  // included; rows == 0 and no failure when no sheet was taken.
  std::string sheetName;
  std::size_t rows = 0;
  // The 1-based row the failure was found in; 0 when it belongs to no row.
  std::uint64_t failureRow = 0;

  TableReadResult AsReadResult() const { return {failure, failureRow, rows}; }
};

// Called with each sheet's first rows (at most kSampledRows, fewer when the
// sheet is shorter), sheets in the workbook's order: true takes the sheet,
// and then all of its rows reach the sink, the sampled ones first.
using SheetChooser = std::function<bool(std::span<const HeldRow> firstRows)>;
inline constexpr std::size_t kSampledRows = 100;

class TableFileReader {
 public:
  virtual ~TableFileReader() = default;
  virtual TableFileKind Recognise(const std::filesystem::path& path, const FileOpener& open) = 0;
  // Runs on a worker thread; gives up soon after a stop is requested. Rows
  // reached the sink even when the outcome is a failure: the caller drops
  // them then.
  virtual TableFileOutcome Read(const std::filesystem::path& path, const FileOpener& open,
                                const SheetChooser& choose, TableSink& sink,
                                std::stop_token stop) = 0;
};

}  // namespace dialer
