// Any bytes as a number file: the import never fails, and its rows are the
// lines worked out the slow and obvious way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/reference_lines.h"
#include "numbers/number_file.h"
#include "numbers/row_store.h"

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
    bytes.erase(0, 3);
  }
  return bytes.substr(0, bytes.find('\0'));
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
  return 0;
}
