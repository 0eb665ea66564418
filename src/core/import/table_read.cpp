#include "core/import/table_read.h"

#include <span>

namespace dialer {
namespace {

// A sheet is taken when its first rows show a number column.
bool HasNumberColumn(std::span<const HeldRow> firstRows) {
  if (firstRows.empty()) return false;
  std::vector<TableCell> header;
  for (const HeldCell& cell : firstRows.front()) header.push_back({cell.text, cell.kind, cell.gbk});
  return ColumnsOfHeader(header).number != kNoColumn || GuessColumns(firstRows).number != kNoColumn;
}

}  // namespace

bool TableRows::Row(const ImportedRow& row) {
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

TableRead ReadTable(const std::filesystem::path& path, TableFileReader& reader,
                    const FileOpener& open, const Utf16ToGbkFunction& toGbk,
                    std::shared_ptr<ImportProgress> progress, std::stop_token stop) {
  TableRead read{{}, {}, TableRows(std::move(progress))};
  TableImporter importer(toGbk, read.rows);
  read.outcome = reader.Read(path, open, HasNumberColumn, importer, std::move(stop));
  read.summary = importer.Finish(read.outcome.AsReadResult());
  return read;
}

}  // namespace dialer
