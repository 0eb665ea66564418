// CSV files behind the table readers' interface: a file is taken as CSV by
// its name (.csv), as spreadsheets save it.
#pragma once

#include "core/import/table_file_reader.h"
#include "core/numbers/text_list_file.h"

namespace dialer {

class CsvFileReader final : public TableFileReader {
 public:
  explicit CsvFileReader(GbkPairsToUtf16Function decodePairs)
      : decodePairs_(std::move(decodePairs)) {}

  TableFileKind Recognise(const std::filesystem::path& path, const FileOpener& open) override;
  // A CSV holds one table: the chooser is not asked.
  TableFileOutcome Read(const std::filesystem::path& path, const FileOpener& open,
                        const SheetChooser& choose, TableSink& sink, std::stop_token stop) override;

 private:
  GbkPairsToUtf16Function decodePairs_;
};

}  // namespace dialer
