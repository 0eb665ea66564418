// What a byte means in a GBK text. There are two rules, and they differ on
// purpose at 0x80 and 0xFF:
//
// - Walking a text (splitting it at a delimiter, finding its line ends,
//   cutting it to fit a width) takes every byte from 0x80 up as the start of
//   a two-byte character that hides the byte after it, whatever that is. The
//   lists and reports have always been cut that way, and a number with bytes
//   that are not GBK must come out of a split exactly as it went in.
// - Decoding a text for a person to read (a cell on screen, an exported file)
//   follows GBK itself: only 0x81 to 0xFE lead a pair; 0x80 and 0xFF stand
//   alone and show as U+FFFD.
#pragma once

#include <string_view>

namespace dialer {

// The walking rule: this byte and the next are one character.
constexpr bool StartsTwoByteCharacter(unsigned char byte) { return byte >= 0x80; }

// The decoding rule: a byte that can begin a GBK two-byte character, and one
// that can end it.
constexpr bool IsGbkLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
constexpr bool IsGbkTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}

// ASCII reads the same in GBK and needs no table to show: most cells
// (serials, numbers) are.
constexpr bool IsAsciiText(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace dialer
