// Any table (cells of any kind and text) through the column choice and the
// number rule: every data row comes out, in order, the header left out; a
// number written out reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/table_import.h"
#include "fuzz_input.h"

namespace {

using dialer::CellKind;
using dialer::TableCell;

dialer::Text AsciiOrQuestionMark(std::u16string_view units) {
  dialer::Text text;
  for (char16_t unit : units) text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  return text;
}

class Counting : public dialer::ImportedRowSink {
 public:
  bool Row(const dialer::ImportedRow&) override {
    ++rows;
    return true;
  }
  std::uint64_t rows = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dialer::fuzz::FuzzInput input(data, size);
  Counting counting;
  dialer::TableImporter importer(AsciiOrQuestionMark, counting);
  std::uint64_t rows = 0;
  bool headerFirst = false;
  std::string written, again;
  while (!input.Empty() && rows < 400) {
    const std::size_t width = input.Byte() % 6;
    std::vector<std::string> texts;
    std::vector<CellKind> kinds;
    for (std::size_t c = 0; c < width; ++c) {
      const auto kind = static_cast<CellKind>(input.Byte() % 4);
      texts.emplace_back(kind == CellKind::kEmpty ? std::string_view()
                                                  : input.Bytes(input.Byte() % 24));
      kinds.push_back(texts.back().empty() ? CellKind::kEmpty : kind);
    }
    std::vector<TableCell> cells;
    for (std::size_t c = 0; c < width; ++c) {
      cells.push_back({texts[c], kinds[c]});
      // A number written out exactly is a number that writes out the same.
      if (kinds[c] == CellKind::kNumber && !dialer::NumberCellText(cells.back(), written)) {
        if (dialer::NumberCellText({written, CellKind::kNumber}, again) || again != written)
          std::abort();
      }
    }
    if (rows == 0) headerFirst = dialer::ColumnsOfHeader(cells).number != dialer::kNoColumn;
    ++rows;
    if (!importer.Row(cells)) break;
  }
  const dialer::TableImportSummary summary = importer.Finish({dialer::TableError::kNone, 0, rows});
  if (summary.columns.number != dialer::kNoColumn) {
    if (summary.columns.header != headerFirst) std::abort();
    if (summary.rows != rows - (headerFirst ? 1 : 0)) std::abort();
  } else if (counting.rows != 0) {
    std::abort();
  }
  return 0;
}
