/*
 * Writes an export under a temporary name beside the chosen file: the temporary is created
 * exclusively and closed empty, the CSV or XLSX writer fills it, and only an outcome without
 * failure is renamed over the chosen path, while any failure after creation removes the temporary.
 */
#include "store/results_file_writer.h"

#include <system_error>

#include "store/safe_file.h"

namespace dialer {

ExportOutcome FileResultsWriter::Write(const ResultsTable& table, const std::filesystem::path& path,
                                       ExportFormat format, std::stop_token stop) {
  const std::filesystem::path temporary = store::TemporaryBeside(path);
  ExportOutcome outcome;
  // Made here first, so that a folder that refuses it is told apart from a
  // library's failure further on.
  std::FILE* file = store::CreateNewFile(temporary, outcome);
  if (file == nullptr) return outcome;
  if (!store::FinishFile(file, outcome)) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return outcome;
  }
  outcome = format == ExportFormat::Csv
                ? store::WriteCsv(table, temporary, stop)
                : store::WriteXlsx(table, temporary, stop, xlsxRowsPerSheet_);
  // A stop asked for while a writer still reported success counts as a failure, so the older file
  // stays in place.
  if (outcome.failure == ExportFailure::None && stop.stop_requested())
    outcome = ExportOutcome{ExportFailure::Stopped, "stopped"};
  if (outcome.failure == ExportFailure::None) store::ReplaceWith(temporary, path, outcome);
  if (outcome.failure != ExportFailure::None) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
  }
  return outcome;
}

}  // namespace dialer
