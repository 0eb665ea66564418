// Any bytes as a number file: the import never fails, its rows are the lines
// worked out the slow and obvious way, they and the line ends the scan found
// make up the decoded text again, and no row holds a line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/reference_lines.h"
#include "common/reference_utf8.h"
#include "core/numbers/number_file.h"
#include "core/numbers/row_store.h"

namespace {

using dialer::Text;
using dialer::TextList;

Text AsciiOrQuestionMark(std::u16string_view units) {
  Text text;
  for (char16_t unit : units) text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  return text;
}

std::string Decode(std::string bytes) {
  const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 &&
      ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    const bool little = byte(0) == 0xFF;
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      units.push_back(
          static_cast<char16_t>(little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1)));
    bytes = AsciiOrQuestionMark(units);
  } else if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
    bytes = AsciiOrQuestionMark(dialer::test::ReferenceUtf8(std::string_view(bytes).substr(3)));
  }
  return bytes.substr(0, bytes.find('\0'));
}

// True when the row, walked as GBK characters, has a character that would end
// a line: an LF, unless the byte before it is a CR that a two-byte character
// took as its second byte (that pair is no line end), or a CR starting an LF.
bool HoldsLineEnd(std::string_view row) {
  for (std::size_t i = 0; i < row.size();) {
    const auto byte = static_cast<unsigned char>(row[i]);
    if (byte == '\n' && !(i > 0 && row[i - 1] == '\r')) return true;
    if (byte == '\r' && i + 1 < row.size() && row[i + 1] == '\n') return true;
    i += byte >= 0x80 ? 2 : 1;
  }
  return false;
}

// The scan on its own: the decoded text is the rows with the line ends the scan
// found between them, and the 32- and 64-bit offsets agree.
void CheckScan(const std::string& bytes, const dialer::RowStore& store, int firstRow, int rows) {
  const dialer::NumberText text =
      dialer::DecodeNumberFile(dialer::ByteBlock::Copy(bytes), AsciiOrQuestionMark);
  const std::string_view all(text.bytes.data.get(), text.bytes.size);
  if (text.end > all.size()) std::abort();
  const std::string_view decoded = all.substr(0, text.end);
  if (decoded != Decode(bytes)) std::abort();

  std::vector<std::uint64_t> ends;
  std::vector<std::uint32_t> ends32;
  dialer::FindLineEnds(all.data(), 0, text.end, ends);
  dialer::FindLineEnds(all.data(), 0, text.end, ends32);
  if (ends.size() != ends32.size() || ends.size() != static_cast<std::size_t>(rows)) std::abort();
  if (ends.size() > dialer::LineEndBound(all.data(), 0, text.end)) std::abort();

  std::string joined;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (ends[i] != ends32[i] || ends[i] > text.end) std::abort();
    const Text row = store.CellText(firstRow + static_cast<int>(i), dialer::NumberColumn);
    if (HoldsLineEnd(row)) std::abort();
    joined += row;
    if (ends[i] < text.end) {
      const std::string_view lineEnd =
          all.substr(ends[i], dialer::LineEndLength(all.data(), ends[i]));
      if (lineEnd != "\n" && lineEnd != "\r\n") std::abort();
      joined += lineEnd;
    } else if (i + 1 != ends.size()) {
      std::abort();  // only the last line may end where the text does
    }
  }
  if (joined != decoded) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  dialer::RowStore store;
  store.AppendRow();
  const int added = store.AppendNumberFile(dialer::ByteBlock::Copy(bytes), AsciiOrQuestionMark);
  const TextList expected = dialer::test::ReferenceLines(Decode(bytes));
  if (added != static_cast<int>(expected.size()) || store.RowCount() != added + 1) std::abort();
  for (int i = 0; i < added; ++i) {
    if (store.CellText(i + 1, dialer::NumberColumn) != expected[static_cast<std::size_t>(i)])
      std::abort();
    if (store.CellText(i + 1, dialer::SerialColumn) != std::to_string(i + 1)) std::abort();
  }
  if (!store.CellText(added + 1, dialer::NumberColumn).empty()) std::abort();
  CheckScan(bytes, store, 1, added);
  return 0;
}
