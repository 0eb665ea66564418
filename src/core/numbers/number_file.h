// Number files: a file's bytes, one number per line. Reading, the text
// encodings we recognise by their byte-order mark, and the line scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/text/text.h"

namespace dialer {

// UTF-16 code units (host order) to GBK, "?" for what GBK cannot hold. The
// toolkit edge supplies the real one; without it only ASCII survives. It is
// given whole characters: a surrogate pair is never cut in two.
using Utf16ToGbkFunction = std::function<Text(std::u16string_view)>;

// Bytes in one allocation of their own, so the list can keep them as they are
// instead of copying every number out of them. Allocated with malloc, so that
// an unused end can be given back with realloc instead of a copy.
struct ByteBlock {
  struct Free {
    void operator()(char* bytes) const;
  };
  std::unique_ptr<char[], Free> data;
  std::size_t size = 0;

  static ByteBlock Copy(std::string_view bytes);
};

// A number file's text in GBK: its bytes up to `end`, where the first zero
// byte or zero character was.
struct NumberText {
  ByteBlock bytes;      // the file's own, or its text converted to GBK
  std::size_t end = 0;  // before the first zero byte
};

// A file that starts with a byte-order mark is UTF-8 or UTF-16 (LE or BE): it
// is decoded and converted to GBK, and its text ends at the first zero
// character. Any other file is GBK as it is, up to the first zero byte.
NumberText DecodeNumberFile(ByteBlock file, const Utf16ToGbkFunction& toGbk);

inline constexpr std::size_t kReadPieceBytes = 64 * 1024;

// DecodeNumberFile of the file's bytes, or nothing when the file is missing,
// not a regular file, or cannot be read (a pipe or a device could block or
// never end). The file is read in pieces and only as far as its text goes:
// past the first zero byte nothing counts, so the rest of a large binary file
// is never held. A UTF-8 or UTF-16 file is converted piece by piece as it is
// read and ends at its first zero character.
NumberText ReadNumberFile(const std::filesystem::path& path, const Utf16ToGbkFunction& toGbk,
                          std::size_t pieceBytes = kReadPieceBytes);

// Finds the lines of text[begin, end) and appends the end offset of each. A
// line ends at CR LF or at an LF with no CR before it; a lone CR stays in its
// line. A byte from 0x80 up starts a two-byte character and hides the byte
// after it, whatever that is. A line end at the very end adds no line; an
// empty text has none. The next line starts after its predecessor's end: one
// byte on when that byte is LF, two when it is CR.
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
