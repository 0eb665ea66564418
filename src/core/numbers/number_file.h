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

#include "core/numbers/byte_buffer.h"
#include "core/numbers/file_handle.h"
#include "core/numbers/line_scanner.h"
#include "core/numbers/unicode_to_gbk.h"
#include "core/text/text.h"

namespace dialer {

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

// Told the bytes read so far and the file's size after each piece; false
// stops the read, which then gives nothing.
using ReadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// DecodeNumberFile of the file's bytes, or nothing when the file is missing,
// not a regular file, or cannot be read (a pipe or a device could block or
// never end). The file is read in pieces and only as far as its text goes:
// past the first zero byte nothing counts, so the rest of a large binary file
// is never held. A UTF-8 or UTF-16 file is converted piece by piece as it is
// read and ends at its first zero character.
NumberText ReadNumberFile(const std::filesystem::path& path, const FileOpener& open,
                          const Utf16ToGbkFunction& toGbk, std::size_t pieceBytes = kReadPieceBytes,
                          const ReadProgress& progress = {});

}  // namespace dialer
