#include "core/export/results_table.h"

#include <ctime>

#include "core/text/fixed_texts.h"
#include "core/text/gbk.h"

namespace dialer {
namespace {

// A whole number a spreadsheet can hold exactly, written as it reads: no sign,
// no leading zero, at most 15 digits.
std::optional<std::int64_t> PlainNumber(std::string_view text) {
  if (text.empty() || text.size() > 15 || (text.size() > 1 && text[0] == '0')) return {};
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return {};
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string LocalTimeText(std::int64_t secondsSince1970, const LocalTimeOf& localTime) {
  if (secondsSince1970 == 0) return {};
  const std::optional<std::tm> local = localTime(secondsSince1970);
  if (!local) return {};
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &*local);
  return std::string(text, length);
}

ResultsSnapshot::ResultsSnapshot(const RowStore& rows, const RowTimes& times)
    : rowCount_(rows.RowCount()), times_(times) {
  ends_.reserve(static_cast<std::size_t>(rowCount_) * kColumnCount);
  // About a serial and an eleven-digit number a row: one allocation for most
  // lists instead of a dozen copies while it grows.
  bytes_.reserve(static_cast<std::size_t>(rowCount_) * 20);
  std::size_t ends[kColumnCount];
  for (int row = 0; row < rowCount_; ++row) {
    rows.AppendCells(row, bytes_, ends);
    ends_.insert(ends_.end(), std::begin(ends), std::end(ends));
  }
}

std::string_view ResultsSnapshot::Cell(int row, int column) const {
  const std::size_t index = static_cast<std::size_t>(row) * kColumnCount + column;
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(bytes_).substr(begin, ends_[index] - begin);
}

ResultsTable::ResultsTable(std::shared_ptr<const ResultsSnapshot> snapshot,
                           GbkPairsDecoder decodePairs, LocalTimeOf localTime)
    : snapshot_(std::move(snapshot)),
      decodePairs_(std::move(decodePairs)),
      localTime_(std::move(localTime)) {
  std::string_view captions[kResultColumnCount] = {{},
                                                   {},
                                                   {},
                                                   {},
                                                   texts::kHeaderDialled,
                                                   texts::kHeaderInCall,
                                                   texts::kHeaderEnded,
                                                   texts::kHeaderSeconds,
                                                   texts::kHeaderDials};
  for (const ColumnSchema& column : kRowSchema) captions[column.exportColumn] = column.caption;
  for (int i = 0; i < kResultColumnCount; ++i)
    header_[i].text = GbkToUtf8(captions[i], decodePairs_);
}

void ResultsTable::FillRow(int row, ResultRow& out) const {
  for (const ColumnSchema& schema : kRowSchema) {
    const std::string_view cell = snapshot_->Cell(row, schema.column);
    ResultCell& target = out[schema.exportColumn];
    if (IsAsciiText(cell))
      target.text.assign(cell);
    else
      target.text = GbkToUtf8(cell, decodePairs_);
    target.number.reset();
  }
  // The serial stays a number for sorting; the phone number stays text, so
  // that its leading zeros and all its digits survive.
  out[SerialColumn].number = PlainNumber(out[SerialColumn].text);

  const CallTimes times = snapshot_->Times(row);
  out[4] = ResultCell{LocalTimeText(times.dialled, localTime_), {}};
  out[5] = ResultCell{LocalTimeText(times.inCall, localTime_), {}};
  out[6] = ResultCell{LocalTimeText(times.ended, localTime_), {}};
  out[7] = ResultCell{};
  // Only a call that was taken and then ended has a length; a clock set back
  // in between gives none rather than a negative one.
  if (times.inCall != 0 && times.ended != 0 && times.ended >= times.inCall) {
    const std::int64_t seconds = times.ended - times.inCall;
    out[7] = ResultCell{std::to_string(seconds), seconds};
  }
  out[8] = times.dials > 0 ? ResultCell{std::to_string(times.dials), times.dials} : ResultCell{};
}

}  // namespace dialer
