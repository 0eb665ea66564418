/*
 * Byte-level helpers for GBK texts: joining, three-way ordering, splitting at a delimiter, cutting
 * to a byte width, trimming at a zero byte and formatting integers. SplitText and CutToWidth both
 * step with StartsTwoByteCharacter, so neither lands on the second byte of a two-byte character.
 */
#include "core/text/text.h"

#include <algorithm>
#include <cstring>

#include "core/text/gbk.h"

namespace dialer {

Text ConcatText(std::initializer_list<std::string_view> parts) {
  std::size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  Text result;
  // The total is summed first so the result allocates once before the parts are appended.
  result.reserve(length);
  for (std::string_view part : parts) result.append(part);
  return result;
}

int CompareText(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  // memcmp is called only with a nonzero length, so an empty view's pointer is never passed to it.
  if (common > 0) {
    // memcmp compares as unsigned char, which is what GBK bytes need.
    const int c = std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  // The common bytes are equal, so the shorter text is the smaller: "ab" against "abc" gives -1.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

TextList SplitText(std::string_view text, std::string_view delimiter) {
  TextList pieces;
  if (text.empty()) return pieces;
  if (delimiter.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  const std::size_t d = delimiter.size();
  std::size_t pieceStart = 0;
  std::size_t scan = 0;
  std::size_t remaining = text.size();
  // remaining counts the bytes from scan to the end; once fewer than d are left, no delimiter can
  // fit and the scan stops.
  while (remaining >= d) {
    if (text.compare(scan, d, delimiter) == 0) {
      pieces.emplace_back(text.substr(pieceStart, scan - pieceStart));
      scan += d;
      remaining -= d;
      pieceStart = scan;
    } else if (StartsTwoByteCharacter(static_cast<unsigned char>(text[scan]))) {
      // A lead byte as the very last byte has no partner: the scan ends there.
      if (scan + 1 >= text.size()) break;
      scan += 2;
      remaining -= 2;
    } else {
      scan += 1;
      remaining -= 1;
    }
  }
  // Whatever follows the last delimiter becomes the last piece, including bytes left after a
  // break. A delimiter at the end leaves pieceStart at the size, so "a,b," split at "," gives only
  // "a" and "b".
  if (pieceStart < text.size()) pieces.emplace_back(text.substr(pieceStart));
  return pieces;
}

std::string_view CutToWidth(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = 0;
  while (end < maxBytes) {
    const std::size_t next =
        StartsTwoByteCharacter(static_cast<unsigned char>(text[end])) ? end + 2 : end + 1;
    // The text is longer than maxBytes and end never passes maxBytes, so text[end] stays in range.
    // With "a" then a two-byte character and maxBytes 2, end goes 0 to 1, then next is 3 and the
    // loop stops.
    if (next > maxBytes) break;
    end = next;
  }
  return text.substr(0, end);
}

Text BytesToText(std::string_view bytes) {
  const std::size_t zero = bytes.find('\0');
  return Text(zero == std::string_view::npos ? bytes : bytes.substr(0, zero));
}

Text IntToText(std::int32_t value) { return std::to_string(value); }

}  // namespace dialer
