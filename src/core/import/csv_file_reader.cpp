/*
 * Puts the CSV parser behind the table-reader interface. Recognise goes by the file's extension
 * alone. Read opens the file through the supplied opener and feeds it to ReadCsvFile through a
 * sink wrapper that stops on request. It then turns the result into a TableFileOutcome.
 */
#include "core/import/csv_file_reader.h"

#include "core/import/csv_reader.h"

namespace dialer {
namespace {

// Hands rows on until a stop is asked for.
class StoppableSink final : public TableSink {
 public:
  StoppableSink(TableSink& sink, std::stop_token stop) : sink_(sink), stop_(std::move(stop)) {}
  bool Row(std::span<const TableCell> cells) override {
    // Checked before each row, so a stop becomes a false return, which the parser reports as
    // kStopped.
    return !stop_.stop_requested() && sink_.Row(cells);
  }
  void Progress(std::uint64_t done, std::uint64_t total) override { sink_.Progress(done, total); }

 private:
  TableSink& sink_;
  std::stop_token stop_;
};

}  // namespace

TableFileKind CsvFileReader::Recognise(const std::filesystem::path& path, const FileOpener&) {
  std::string extension = path.extension().string();
  // Lowercases ASCII letters only, so ".CSV" and ".Csv" match as well.
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == ".csv" ? TableFileKind::Table : TableFileKind::NotTable;
}

TableFileOutcome CsvFileReader::Read(const std::filesystem::path& path, const FileOpener& open,
                                     const SheetChooser&, TableSink& sink, std::stop_token stop) {
  TableFileOutcome outcome;
  FileHandle file = open(path);
  if (!file) {
    outcome.failure = TableError::kCannotOpen;
    outcome.detail = "cannot be opened";
    return outcome;
  }
  StoppableSink stoppable(sink, std::move(stop));
  const TableReadResult read = ReadCsvFile(file.get(), decodePairs_, stoppable);
  outcome.failure = read.error;
  outcome.failureRow = read.row;
  outcome.rows = static_cast<std::size_t>(read.rows);
  // The failing row is also in failureRow; detail repeats it for the diagnostics.
  if (!read.Ok()) outcome.detail = "at row " + std::to_string(read.row);
  return outcome;
}

}  // namespace dialer
