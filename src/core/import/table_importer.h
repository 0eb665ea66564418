// Reading a list file that holds a table (a workbook), as the program asks a
// store beside the front ends to do it. The importer finds the sheet, reads
// its cells as they are written and hands the rows over one at a time; which
// column is the number, the name or the remark is the program's decision.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>
#include <string>

#include "core/import/table_rows.h"
#include "core/numbers/file_handle.h"

namespace dialer {

enum class TableFileKind {
  NotTable,        // read as a number file, as before
  Table,           // a workbook this importer reads
  EncryptedTable,  // a workbook protected by a password: it cannot be read
};

enum class TableImportFailure {
  None,
  Stopped,         // the program ended first
  CannotOpen,      // the file could not be opened
  Encrypted,       // protected by a password
  Damaged,         // not a whole workbook: truncated, a broken zip or XML, a part missing
  TooLarge,        // inflates past what a list can be (a zip bomb)
  UnsafeXml,       // a part declares a DOCTYPE or an entity
  TooManyRows,     // a sheet past 1,048,576 rows
  TooManyStrings,  // a shared-string table past its count or size limits
  NoNumberColumn,  // no sheet was taken
};

struct TableImportOutcome {
  TableImportFailure failure = TableImportFailure::None;
  // For the diagnostics: the part and what the library said. UTF-8.
  std::string detail;
  // The sheet read (UTF-8) and the rows it gave, header included.
  std::string sheetName;
  std::size_t rows = 0;
};

// Called with each sheet's first rows (at most kSampledRows, fewer when the
// sheet is shorter), sheets in the workbook's order: true takes the sheet,
// and then all of its rows reach the sink, the sampled ones first.
using SheetChooser = std::function<bool(std::span<const TableRow> firstRows)>;
inline constexpr std::size_t kSampledRows = 100;

class TableImporter {
 public:
  virtual ~TableImporter() = default;
  // From the file's content, not its name (an encrypted workbook is no zip at
  // all, so its name ending ".xlsx" is what tells it from an old .xls).
  virtual TableFileKind Recognise(const std::filesystem::path& path, const FileOpener& open) = 0;
  // Reads the first sheet the chooser takes. Runs on a worker thread; gives
  // up soon after a stop is requested. Rows reached the sink even when the
  // outcome is a failure: the caller drops them then.
  virtual TableImportOutcome Read(const std::filesystem::path& path, const FileOpener& open,
                                  const SheetChooser& choose, TableSink& sink,
                                  std::stop_token stop) = 0;
};

}  // namespace dialer
