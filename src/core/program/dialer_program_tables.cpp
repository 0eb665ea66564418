// Lists kept as tables (.csv by name, workbooks by content): the number, the
// name and the remark of each row, and the boxes that say what was taken or
// why nothing was.
#include <cstring>
#include <string>

#include "core/import/csv_file_reader.h"
#include "core/import/import_texts.h"
#include "core/import/table_import.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

// The rows of a table as the row store keeps them: the numbers one a line,
// and the names and remarks beside them.
class CollectedRows final : public ImportedRowSink {
 public:
  bool Row(const ImportedRow& row) override {
    // A line break or a zero byte inside a cell would split the row.
    for (char c : row.number) numbers.push_back(c == '\n' || c == '\r' || c == '\0' ? ' ' : c);
    if (numbers.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    lineEnds.push_back(static_cast<std::uint32_t>(numbers.size()));
    numbers.push_back('\n');
    texts.AddRow(row.name, row.remark);
    if (row.badNumber) badRows.push_back(rows);
    ++rows;
    return true;
  }

  std::string numbers;
  std::vector<std::uint32_t> lineEnds;
  RowStore::TableTexts texts;
  std::vector<int> badRows;
  int rows = 0;
};

// A sheet is taken when its first rows show a number column.
bool HasNumberColumn(std::span<const HeldRow> firstRows) {
  if (firstRows.empty()) return false;
  std::vector<TableCell> header;
  for (const HeldCell& cell : firstRows.front()) header.push_back({cell.text, cell.kind});
  return ColumnsOfHeader(header).number != kNoColumn || GuessColumns(firstRows).number != kNoColumn;
}

}  // namespace

Text DialingLabelText(const NumberList& list, int row) {
  if (row < 0 || row >= list.RowCount()) return {};
  const Text name = list.CellText(row, NameColumn);
  const Text number = list.CellText(row, NumberColumn);
  return name.empty() ? ConcatText({texts::kDialingNow, number})
                      : ConcatText({texts::kDialingNow, name, " ", number});
}

TableFileReader* DialerProgram::TableReaderFor(const std::filesystem::path& path) {
  const FileOpener open = [this](const std::filesystem::path& file) {
    return frontEnd_.OpenForReading(file);
  };
  if (tableReader_ != nullptr && tableReader_->Recognise(path, open) != TableFileKind::NotTable)
    return tableReader_;
  if (!csvReader_)
    csvReader_ = std::make_unique<CsvFileReader>(
        [this](std::string_view pairs) { return frontEnd_.GbkPairsToUtf16(pairs); });
  if (csvReader_->Recognise(path, open) != TableFileKind::NotTable) return csvReader_.get();
  return nullptr;
}

void DialerProgram::ImportTable(const std::filesystem::path& path, TableFileReader& reader) {
  const Text fileName = frontEnd_.Utf16ToGbk(path.filename().u16string());
  const Utf16ToGbkFunction toGbk = [this](std::u16string_view units) {
    return frontEnd_.Utf16ToGbk(units);
  };
  CollectedRows collected;
  TableImporter importer(toGbk, collected);
  const TableFileOutcome outcome = reader.Read(
      path, [this](const std::filesystem::path& file) { return frontEnd_.OpenForReading(file); },
      HasNumberColumn, importer, {});
  const TableImportSummary summary = importer.Finish(outcome.AsReadResult());

  // A list is taken whole or not at all: rows read before a failure go.
  if (summary.error != TableError::kNone) {
    frontEnd_.Diagnostic(u8"table not imported from " + path.u8string() + u8": " +
                         std::u8string(outcome.detail.begin(), outcome.detail.end()));
    ShowBox(CannotReadText(fileName, summary.error, summary.errorRow), MessageButtons::Ok,
            texts::kDefaultMessageTitle);
    return;
  }
  if (summary.columns.number == kNoColumn) {
    frontEnd_.Diagnostic(u8"table not imported from " + path.u8string() + u8": no number column");
    ShowBox(ConcatText({texts::kCannotRead, texts::kFileOpen, fileName, texts::kFileClose,
                        texts::kNoNumberColumn}),
            MessageButtons::Ok, texts::kDefaultMessageTitle);
    return;
  }

  const int first = rows_.RowCount();
  if (collected.rows > 0) {
    // The journal keeps the rows before they are shown, as for a text file.
    journal_->RecordImport(first, collected.numbers);
    journal_->RecordTableTexts(first, collected.texts.bytes);
    RowStore::LinedText lined;
    lined.bytes = ByteBlock::Copy(collected.numbers);
    lined.ends32 = std::move(collected.lineEnds);
    collected.numbers = {};
    rows_.AppendTable(std::move(lined), std::move(collected.texts));
    for (int row : collected.badRows)
      list_.SetCellText(first + row, StatusColumn, texts::kRowBadNumber);
    importFolder_ = path.parent_path();
    frontEnd_.RowsAppended(first, collected.rows);
  }
  ShowBox(TableImportSummaryText(summary, toGbk), MessageButtons::Ok, texts::kDefaultMessageTitle);
}

}  // namespace dialer
