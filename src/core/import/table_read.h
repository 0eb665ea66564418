// A table file read whole into the rows the list will take, anywhere (a
// worker reads it while the window goes on), and how far the reading has
// come, for the event thread to show.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "core/import/table_file_reader.h"
#include "core/import/table_import.h"
#include "core/numbers/row_store.h"

namespace dialer {

// Told by the reading thread, read by the event thread.
class ImportProgress {
 public:
  void Tell(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return;
    const double share = static_cast<double>(std::min(done, total)) / static_cast<double>(total);
    permille_.store(static_cast<std::uint32_t>(share * 1000), std::memory_order_relaxed);
  }
  // 0 to 100.
  int Percent() const { return static_cast<int>(permille_.load(std::memory_order_relaxed) / 10); }

 private:
  std::atomic<std::uint32_t> permille_{0};
};

// The rows of a table as the row store keeps them: the numbers one a line,
// and the names and remarks beside them.
class TableRows final : public ImportedRowSink {
 public:
  explicit TableRows(std::shared_ptr<ImportProgress> progress = {})
      : progress_(std::move(progress)) {}
  bool Row(const ImportedRow& row) override;
  void Progress(std::uint64_t done, std::uint64_t total) override {
    if (progress_) progress_->Tell(done, total);
  }

  std::string numbers;
  std::vector<std::uint32_t> lineEnds;
  RowStore::TableTexts texts;
  std::vector<int> badRows;  // of the table's rows, from 0
  int rows = 0;

 private:
  std::shared_ptr<ImportProgress> progress_;
};

struct TableRead {
  TableFileOutcome outcome;
  TableImportSummary summary;
  TableRows rows;
};

// Reads the file through the reader, its sheet chosen and its columns
// decided, into rows. `open` and `toGbk` are called on the thread that
// reads, so they must hold nothing of the front end.
TableRead ReadTable(const std::filesystem::path& path, TableFileReader& reader,
                    const FileOpener& open, const Utf16ToGbkFunction& toGbk,
                    std::shared_ptr<ImportProgress> progress, std::stop_token stop);

}  // namespace dialer
