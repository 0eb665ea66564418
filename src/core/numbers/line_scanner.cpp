#include "core/numbers/line_scanner.h"

#include <bit>
#include <cstring>

#include "core/text/gbk.h"

namespace dialer {
namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr bool kLittleEndian = std::endian::native == std::endian::little;
// A word with no high bit set holds no byte that starts a two-byte character.
static_assert(StartsTwoByteCharacter(0x80) && !StartsTwoByteCharacter(0x7F));

std::uint64_t Load(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The high bit of every byte of the word that is an LF, and no other bit.
std::uint64_t LineFeeds(std::uint64_t word) {
  const std::uint64_t x = word ^ (kEveryByte * '\n');
  return ~(((x & kLowBits) + kLowBits) | x | kLowBits);
}

// Walks one line byte by byte from lineStart: the way through a line that
// holds a two-byte character, which may swallow the CR or LF after it.
// Returns false when the text ends before a line end does.
template <typename End>
bool WalkLine(const char* p, std::size_t begin, std::size_t end, std::size_t& lineStart,
              std::vector<End>& ends) {
  std::size_t pos = lineStart;
  while (pos < end) {
    const auto byte = static_cast<unsigned char>(p[pos]);
    if (byte == '\r' && pos + 1 < end && p[pos + 1] == '\n') {
      ends.push_back(static_cast<End>(pos));
      lineStart = pos + 2;
      return true;
    }
    if (byte == '\n') {
      // We stand at the start of a character, so a CR right before this LF
      // was the second byte of one: that CR LF stays hidden.
      if (pos > begin && p[pos - 1] == '\r') {
        ++pos;
        continue;
      }
      ends.push_back(static_cast<End>(pos));
      lineStart = pos + 1;
      return true;
    }
    if (StartsTwoByteCharacter(byte)) {
      if (pos + 1 >= end) break;  // a lead byte with nothing after it
      pos += 2;
    } else {
      ++pos;
    }
  }
  ends.push_back(static_cast<End>(end));
  lineStart = end;
  return false;
}

// Most numbers are plain ASCII, where every byte starts a character: there the
// text goes eight bytes at a time, and each LF ends a line (with the CR before
// it, if any). A word holding a byte from 0x80 up sends the current line the
// slow way.
template <typename End>
void FindLineEndsImpl(const char* p, std::size_t begin, std::size_t end, std::vector<End>& ends) {
  std::size_t lineStart = begin;
  while (lineStart < end) {
    if constexpr (kLittleEndian) {
      for (std::size_t pos = lineStart; pos + 8 <= end; pos += 8) {
        const std::uint64_t word = Load(p + pos);
        if (word & kHighBits) break;
        for (std::uint64_t lfs = LineFeeds(word); lfs != 0; lfs &= lfs - 1) {
          const std::size_t lf = pos + static_cast<std::size_t>(std::countr_zero(lfs)) / 8;
          const bool crlf = lf > lineStart && p[lf - 1] == '\r';
          ends.push_back(static_cast<End>(crlf ? lf - 1 : lf));
          lineStart = lf + 1;
        }
      }
      if (lineStart >= end) return;
    }
    if (!WalkLine(p, begin, end, lineStart, ends)) return;
  }
}

// Sum of the eight bytes of the word.
std::size_t SumOfBytes(std::uint64_t lanes) {
  constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFULL;
  const std::uint64_t pairs = (lanes & kEvenBytes) + (lanes >> 8 & kEvenBytes);
  return static_cast<std::size_t>((pairs * 0x0001000100010001ULL) >> 48);
}

std::size_t CountLineFeeds(const char* p, std::size_t begin, std::size_t end) {
  std::size_t count = 0;
  std::size_t pos = begin;
  while (pos + 8 <= end) {
    // Eight byte-wide counters, summed up before any of them can pass 255.
    std::uint64_t lanes = 0;
    for (int i = 0; i < 255 && pos + 8 <= end; ++i, pos += 8)
      lanes += LineFeeds(Load(p + pos)) >> 7;
    count += SumOfBytes(lanes);
  }
  for (; pos < end; ++pos) count += p[pos] == '\n';
  return count;
}

}  // namespace

std::size_t LineEndBound(const char* text, std::size_t begin, std::size_t end) {
  return begin < end ? CountLineFeeds(text, begin, end) + 1 : 0;
}

void FindLineEnds(const char* text, std::size_t begin, std::size_t end,
                  std::vector<std::uint32_t>& ends) {
  FindLineEndsImpl(text, begin, end, ends);
}

void FindLineEnds(const char* text, std::size_t begin, std::size_t end,
                  std::vector<std::uint64_t>& ends) {
  FindLineEndsImpl(text, begin, end, ends);
}

}  // namespace dialer
