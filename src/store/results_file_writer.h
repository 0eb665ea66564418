// The results export's files: .csv by hand, .xlsx through libxlsxwriter,
// each written under a temporary name and renamed over the chosen one only
// when whole.
#pragma once

#include "core/export/results_writer.h"

namespace dialer {

class FileResultsWriter final : public ResultsWriter {
 public:
  ExportOutcome Write(const ResultsTable& table, const std::filesystem::path& path,
                      ExportFormat format, std::stop_token stop) override;
};

namespace store {

// Each writes the whole table into `file`, which exists (empty) already.
ExportOutcome WriteCsv(const ResultsTable& table, const std::filesystem::path& file,
                       const std::stop_token& stop);
ExportOutcome WriteXlsx(const ResultsTable& table, const std::filesystem::path& file,
                        const std::stop_token& stop);

// Rows a worksheet holds below its header: Excel's 1,048,576 rows less one.
inline constexpr int kXlsxRowsPerSheet = 1048575;

}  // namespace store
}  // namespace dialer
