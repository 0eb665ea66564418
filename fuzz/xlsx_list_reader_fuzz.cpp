// Any bytes as an .xlsx list: the reader ends with a reason or rows, never a
// crash or a hang; what reaches the sink keeps within the sheet's limits, and
// a read that fails before any sheet is taken hands over no row.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/xlsx_list_reader.h"

namespace {

class CheckedRows final : public dialer::TableSink {
 public:
  explicit CheckedRows(const dialer::store::XlsxLimits& limits) : limits_(limits) {}
  bool Row(std::span<const dialer::TableCell> row) override {
    if (++rows > limits_.rows || row.size() > limits_.columns) std::abort();
    // The reader leaves no empty cell at a row's end.
    if (!row.empty() && row.back().kind == dialer::CellKind::kEmpty) std::abort();
    for (const dialer::TableCell& cell : row) {
      if (cell.text.size() > limits_.cellBytes) std::abort();
      if ((cell.kind == dialer::CellKind::kEmpty) != cell.text.empty()) std::abort();
    }
    return true;
  }
  std::size_t rows = 0;

 private:
  const dialer::store::XlsxLimits& limits_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small enough that a bomb is seen in a fraction of a second.
  dialer::store::XlsxLimits limits;
  limits.partBytes = 4 << 20;
  limits.totalBytes = 8 << 20;
  limits.rows = 5000;
  limits.cells = 100000;
  limits.sharedStrings = 5000;
  limits.sharedStringBytes = 1 << 20;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const dialer::FileOpener open = [&bytes](const std::filesystem::path&) {
    // fmemopen refuses an empty buffer.
    if (bytes.empty()) return dialer::FileHandle(std::tmpfile());
    return dialer::FileHandle(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
  };
  dialer::XlsxListReader reader(limits);
  reader.Recognise("list.xlsx", open);
  CheckedRows sink(limits);
  bool chosen = false;
  const auto outcome = reader.Read("list.xlsx", open,
                                   [&chosen](std::span<const dialer::HeldRow> first) {
                                     chosen = !first.empty() && first.size() % 2 == 1;
                                     return chosen;
                                   },
                                   sink, {});
  if (!chosen && sink.rows != 0) std::abort();
  if (outcome.failure == dialer::TableError::kNone && sink.rows != outcome.rows) std::abort();
  return 0;
}
