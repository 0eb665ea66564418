// The results as a spreadsheet sees them: a header row and one row per list
// row, in UTF-8, with the call times in local time. It reads a copy of the
// list taken at one moment, so a worker thread can write it out while the
// batch goes on changing the list itself.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers/row_store.h"
#include "core/numbers/row_times.h"
#include "core/text/unicode.h"

namespace dialer {

// 序号, 电话号码, 状态, 标注, 拨出时间, 接通时间, 挂断时间, 通话秒数, 拨打次数,
// 姓名, 备注, 手机: the list's columns where the row schema puts them (exportColumn).
inline constexpr int kResultColumnCount = 12;

struct ResultCell {
  std::string text;  // UTF-8; empty when there is nothing to say
  // Set: a spreadsheet keeps the cell as this number, not as text.
  std::optional<std::int64_t> number;
};
using ResultRow = std::array<ResultCell, kResultColumnCount>;

// The platform's GBK pair table (core/text/unicode.h), called from the thread
// that writes the file.
using GbkPairsDecoder = GbkPairsToUtf16Function;

// The PC's local time at a moment, from the platform (PlatformServices::LocalTime);
// nothing when it cannot tell. Called from the thread that writes the file.
using LocalTimeOf = std::function<std::optional<std::tm>(std::int64_t secondsSince1970)>;

// "YYYY-MM-DD HH:MM:SS" in the PC's local time; empty for 0 (no time).
std::string LocalTimeText(std::int64_t secondsSince1970, const LocalTimeOf& localTime);

// The list's cells and call times as they were when it was taken. The cells
// are packed into one block of bytes, so a list of a million rows costs
// tens of megabytes, not a string object per cell.
class ResultsSnapshot {
 public:
  ResultsSnapshot(const RowStore& rows, const RowTimes& times);

  int RowCount() const { return rowCount_; }
  std::string_view Cell(int row, int column) const;
  CallTimes Times(int row) const { return times_.Of(row); }

 private:
  int rowCount_ = 0;
  std::string bytes_;
  std::vector<std::size_t> ends_;  // kColumnCount per row
  RowTimes times_;
};

class ResultsTable {
 public:
  ResultsTable(std::shared_ptr<const ResultsSnapshot> snapshot, GbkPairsDecoder decodePairs,
               LocalTimeOf localTime);

  const ResultRow& Header() const { return header_; }
  int RowCount() const { return snapshot_->RowCount(); }
  // The row's cells into `out`, whose strings keep their buffers from one
  // row to the next.
  void FillRow(int row, ResultRow& out) const;

 private:
  std::shared_ptr<const ResultsSnapshot> snapshot_;
  GbkPairsDecoder decodePairs_;
  LocalTimeOf localTime_;
  ResultRow header_;
};

}  // namespace dialer
