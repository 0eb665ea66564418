// Any bytes as a CSV file, in any encoding and cut in pieces of any size: the
// read ends (no crash, no hang), the rows are the same however the bytes were
// cut, every cell is well-formed UTF-8 (or GBK, from a GBK file) within the
// row and column limits, and the import over the same rows hands on no more
// rows than were read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/csv_reader.h"
#include "core/import/table_import.h"
#include "core/text/unicode.h"
#include "fuzz_input.h"

namespace {

using dialer::CellKind;
using dialer::TableCell;

std::u16string PairsAsReplacement(std::string_view pairs) {
  return std::u16string(pairs.size() / 2, u'\u4E00');
}

dialer::Text AsciiOrQuestionMark(std::u16string_view units) {
  dialer::Text text;
  for (char16_t unit : units) text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  return text;
}

struct Row {
  std::vector<std::pair<std::string, CellKind>> cells;
  bool operator==(const Row&) const = default;
};

// ASCII and whole two-byte GBK characters, nothing else.
bool IsGbkPairs(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) continue;
    if (lead == 0x80 || lead == 0xFF || i + 1 == text.size()) return false;
    const auto trail = static_cast<unsigned char>(text[++i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

class Recording : public dialer::TableSink {
 public:
  explicit Recording(dialer::CsvEncoding encoding) : encoding_(encoding) {}
  bool Row(std::span<const TableCell> cells) override {
    if (cells.size() > dialer::kMaxTableColumns) std::abort();
    auto& row = rows.emplace_back();
    for (const TableCell& cell : cells) {
      // A GBK file's cells may go on as GBK; every other cell is UTF-8.
      if (cell.gbk ? encoding_ != dialer::CsvEncoding::kGb18030 || !IsGbkPairs(cell.text)
                   : !dialer::IsValidUtf8(cell.text))
        std::abort();
      if ((cell.kind == CellKind::kEmpty) != cell.text.empty()) std::abort();
      row.cells.emplace_back(cell.text, cell.kind);
    }
    return true;
  }
  std::vector<::Row> rows;

 private:
  dialer::CsvEncoding encoding_;
};

class Counting : public dialer::ImportedRowSink {
 public:
  bool Row(const dialer::ImportedRow& row) override {
    ++rows;
    if (row.number.empty() && (!row.name.empty() || !row.remark.empty() || row.badNumber))
      std::abort();
    return true;
  }
  std::uint64_t rows = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dialer::fuzz::FuzzInput input(data, size);
  const auto encoding = static_cast<dialer::CsvEncoding>(input.Byte() % 4);
  const std::size_t piece = 1 + input.Byte() % 64;
  const std::string_view bytes = input.Rest();
  const dialer::GbkPairsToUtf16Function decodePairs = PairsAsReplacement;

  Recording whole(encoding);
  dialer::CsvReader wholeReader(encoding, decodePairs, whole);
  wholeReader.Feed(bytes);
  const dialer::TableReadResult wholeResult = wholeReader.Finish();

  Recording cut(encoding);
  dialer::CsvReader cutReader(encoding, decodePairs, cut);
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    if (!cutReader.Feed(bytes.substr(at, piece))) break;
  const dialer::TableReadResult cutResult = cutReader.Finish();

  if (cut.rows != whole.rows || cutResult.error != wholeResult.error ||
      cutResult.row != wholeResult.row || cutResult.rows != wholeResult.rows ||
      wholeResult.rows != whole.rows.size())
    std::abort();

  // The file as a whole, its encoding told by its mark or its bytes.
  Counting counting;
  dialer::TableImporter importer(AsciiOrQuestionMark, counting);
  const dialer::TableReadResult read = dialer::ReadCsvBytes(bytes, decodePairs, importer);
  const dialer::TableImportSummary summary = importer.Finish(read);
  if (summary.rows != counting.rows || summary.rows > read.rows) std::abort();
  if (summary.columns.number == dialer::kNoColumn && summary.rows != 0) std::abort();
  return 0;
}
