// The results export's files: .csv by hand, .xlsx through libxlsxwriter,
// each written under a temporary name and renamed over the chosen one only
// when whole.
#pragma once

#include "core/export/results_writer.h"

namespace dialer {

namespace store {
// Rows a worksheet holds below its header: Excel's 1,048,576 rows less one.
inline constexpr int kXlsxRowsPerSheet = 1048575;
}  // namespace store

class FileResultsWriter final : public ResultsWriter {
 public:
  // A smaller sheet lets the tests see a list go on over sheets with a few
  // rows; the program keeps Excel's own.
  explicit FileResultsWriter(int xlsxRowsPerSheet = store::kXlsxRowsPerSheet)
      : xlsxRowsPerSheet_(xlsxRowsPerSheet) {}
  ExportOutcome Write(const ResultsTable& table, const std::filesystem::path& path,
                      ExportFormat format, std::stop_token stop) override;

 private:
  int xlsxRowsPerSheet_;
};

namespace store {

// Each writes the whole table into `file`, which exists (empty) already.
ExportOutcome WriteCsv(const ResultsTable& table, const std::filesystem::path& file,
                       const std::stop_token& stop);
ExportOutcome WriteXlsx(const ResultsTable& table, const std::filesystem::path& file,
                        const std::stop_token& stop, int rowsPerSheet = kXlsxRowsPerSheet);

}  // namespace store
}  // namespace dialer
