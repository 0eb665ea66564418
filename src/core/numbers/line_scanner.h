// The lines of a number file's GBK text, found a word at a time where the
// text is plain ASCII.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dialer {

// Finds the lines of text[begin, end) and appends the end offset of each. A
// line ends at CR LF or at an LF with no CR before it; a lone CR stays in its
// line. A byte that starts a two-byte character (StartsTwoByteCharacter in
// core/text/gbk.h) hides the byte after it, whatever that is. A line end at the very end adds no
// line; an empty text has none. The next line starts after its predecessor's end: one byte on when
// that byte is LF, two when it is CR.
void FindLineEnds(const char* text, std::size_t begin, std::size_t end,
                  std::vector<std::uint32_t>& ends);
void FindLineEnds(const char* text, std::size_t begin, std::size_t end,
                  std::vector<std::uint64_t>& ends);

// At least as many as FindLineEnds will find: every line but the last ends
// in an LF. Counted quickly, to size the offsets once.
std::size_t LineEndBound(const char* text, std::size_t begin, std::size_t end);

// Length of the line end that starts at `at` (1 for LF, 2 for CR LF).
inline std::size_t LineEndLength(const char* text, std::size_t at) {
  return text[at] == '\r' ? 2 : 1;
}

}  // namespace dialer
