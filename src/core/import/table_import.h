// From a table's rows to the list's rows: which columns hold the number, the
// name and the remark, the number cell's text, and the texts that say what
// was taken or why nothing was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/table_cells.h"
#include "core/numbers/unicode_to_gbk.h"
#include "core/text/text.h"

namespace dialer {

// The number cell's text (UTF-8) into `out`; true when the number was rounded
// before it reached the file and cannot be dialled. Text is taken as it
// stands; a number cell is written out exactly: an integer in exponent form in
// full, a ".0" dropped, while more than 15 significant digits (what a
// spreadsheet's number keeps) make it rounded. A number too long to be a phone
// number once written out stays as written, and rounded.
bool NumberCellText(const TableCell& cell, std::string& out);

// A column a table does not have.
inline constexpr std::size_t kNoColumn = std::numeric_limits<std::size_t>::max();

// Without a header the columns are guessed from this many first rows.
inline constexpr std::size_t kColumnGuessRows = 100;

struct TableColumns {
  bool header = false;
  std::size_t number = kNoColumn;
  std::size_t name = kNoColumn;
  std::size_t remark = kNoColumn;
  // The header row's own words for them (UTF-8), empty without a header.
  std::string numberHeader, nameHeader, remarkHeader;
};

// The columns a first row names when it is a header: one of its cells names
// a number column (电话, 手机, phone, tel, ...; case and spaces ignored).
// `number` stays kNoColumn when the row is no header.
TableColumns ColumnsOfHeader(std::span<const TableCell> row);

// Without a header: the number column is the first in which most non-empty
// cells hold 7 or more digits (a rounded number counts as such: it was one
// too wide for its column), the name column the first other one in which most
// non-empty cells hold no digit; no remark column.
TableColumns GuessColumns(std::span<const HeldRow> rows);

// One list row. Texts are GBK and valid during the call only.
struct ImportedRow {
  std::string_view number;  // empty: a blank row, passed over
  std::string_view name;
  std::string_view remark;
  bool badNumber = false;  // a rounded number (号码有误): never dialled
};

class ImportedRowSink {
 public:
  virtual ~ImportedRowSink() = default;
  // False stops the import. Rows come in batches, so the reader may have gone
  // a little further by then; no row is handed on after it.
  virtual bool Row(const ImportedRow& row) = 0;
  // As TableSink::Progress: how far the reader has come.
  virtual void Progress(std::uint64_t done, std::uint64_t total) {
    (void)done;
    (void)total;
  }
};

struct TableImportSummary {
  // What stopped the import (a reader's error, or kTooManyRows past
  // kMaxTableDataRows); kNone when it went through. Rows handed over before
  // an error must be dropped by the caller: a list is taken whole or not at all.
  TableError error = TableError::kNone;
  std::uint64_t errorRow = 0;  // of the file's rows, 1-based; 0 for none
  TableColumns columns;        // columns.number == kNoColumn: nothing imported
  std::uint64_t rows = 0;      // data rows handed over, blank ones included
  std::uint64_t badNumbers = 0;
};

// A reader's sink that decides the columns (on the header, or on the first
// kColumnGuessRows rows, held back until then) and hands the list rows on in
// order, the header left out.
class TableImporter : public TableSink {
 public:
  TableImporter(const Utf16ToGbkFunction& toGbk, ImportedRowSink& rows)
      : toGbk_(toGbk), rows_(rows) {}

  bool Row(std::span<const TableCell> cells) override;
  void Progress(std::uint64_t done, std::uint64_t total) override { rows_.Progress(done, total); }
  // After the reader is done with `read`'s result.
  TableImportSummary Finish(const TableReadResult& read);

 private:
  static constexpr std::size_t kBatchRows = 4096;
  static constexpr std::size_t kBatchBytes = 1024 * 1024;

  bool Decide(TableColumns columns);
  bool Hand(std::span<const TableCell> cells);
  bool Flush();

  Utf16ToGbkFunction toGbk_;
  ImportedRowSink& rows_;
  bool decided_ = false;
  bool first_ = true;
  TableColumns columns_;
  std::vector<HeldRow> held_;
  TableImportSummary summary_;
  bool stoppedHere_ = false;
  std::uint64_t taken_ = 0;
  std::string number_;
  // The rows taken and not yet handed on: three texts (UTF-8, or GBK
  // already) a row in batch_, and whether its number is bad.
  struct Span {
    std::size_t begin;
    std::size_t size;
    bool gbk;
  };
  std::string batch_;
  std::vector<Span> spans_;
  std::vector<bool> pending_;
  Text gbk_;
  std::vector<Text> oneByOne_;
  // Flush's own, kept for the next batch.
  std::u16string units_;
  std::vector<std::size_t> converted_;
  std::vector<std::string_view> texts_;
};

// The box after a table import (GBK):
// 导入 1,000 行：号码取自「电话」列，姓名取自「客户名称」列，备注取自「备注」列
// and, when there are some, how many rows have a number that cannot be dialled.
Text TableImportSummaryText(const TableImportSummary& summary, const Utf16ToGbkFunction& toGbk);

// 无法读取「file」：why (GBK); `fileName` is GBK.
Text CannotReadText(std::string_view fileName, TableError error, std::uint64_t row);

// 未导入「file」：找不到号码列... (GBK).
Text NoNumberColumnText(std::string_view fileName);

}  // namespace dialer
