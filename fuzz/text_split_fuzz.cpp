// SplitText and BytesToText on any bytes and any delimiter, against a split
// worked out one character at a time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "core/text/text.h"

namespace {

using dialer::Text;
using dialer::TextList;

// Walks the text character by character (a byte from 0x80 up takes the next
// byte with it, if there is one); at each character's start a whole delimiter
// closes the piece so far.
TextList ReferenceSplit(std::string_view text, std::string_view delimiter) {
  TextList pieces;
  if (delimiter.empty()) {
    if (!text.empty()) pieces.emplace_back(text);
    return pieces;
  }
  Text piece;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, delimiter.size()) == delimiter) {
      pieces.push_back(piece);
      piece.clear();
      i += delimiter.size();
      continue;
    }
    const std::size_t width = static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
    piece += text.substr(i, width);
    i += width;
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

Text Join(const TextList& pieces, std::string_view delimiter) {
  Text joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += delimiter;
    joined += pieces[i];
  }
  return joined;
}

void CheckSplit(std::string_view text, std::string_view delimiter) {
  const TextList pieces = dialer::SplitText(text, delimiter);
  if (pieces != ReferenceSplit(text, delimiter)) std::abort();
  // The pieces and the delimiters between them are the whole text, but for
  // one delimiter at its very end.
  const Text joined = Join(pieces, delimiter);
  if (joined != text && Text(joined).append(delimiter) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dialer::fuzz::FuzzInput input(data, size);
  const std::string_view delimiter = input.Bytes(input.Byte() % 9);
  const std::string_view text = input.Rest();

  CheckSplit(text, delimiter);
  CheckSplit(text, ";");  // the one the phone's reports are split at

  std::size_t zero = 0;
  while (zero < text.size() && text[zero] != '\0') ++zero;
  if (dialer::BytesToText(text) != text.substr(0, zero)) std::abort();
  return 0;
}
