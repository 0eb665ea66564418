#include "core/numbers/number_file.h"

#include <algorithm>
#include <cstring>

#include "core/numbers/unicode_to_gbk.h"

namespace dialer {
namespace {

// The text of a GBK file, its first `end` bytes, which hold no zero byte.
NumberText PlainText(ByteBlock file, std::size_t end) {
  // What follows a zero byte early in a large file must not stay in memory.
  ByteBuffer bytes(std::move(file));
  bytes.Truncate(end);
  NumberText text;
  text.bytes = bytes.Release();
  text.end = text.bytes.size;
  return text;
}

NumberText Converted(ConvertingReader& reader) {
  NumberText text;
  text.bytes = reader.Finish();
  text.end = text.bytes.size;
  return text;
}

// Reads up to `bytes` more into the buffer, within its capacity unless it is
// full. False on a read error; `ended` at the end of the file.
bool ReadPiece(std::FILE* in, ByteBuffer& buffer, std::size_t bytes, bool& ended) {
  if (buffer.Size() == buffer.Capacity()) buffer.Room(bytes);
  bytes = std::min(bytes, buffer.Capacity() - buffer.Size());
  buffer.Added(std::fread(buffer.Data() + buffer.Size(), 1, bytes, in));
  if (std::ferror(in) != 0) return false;
  ended = std::feof(in) != 0;
  return true;
}

}  // namespace

NumberText DecodeNumberFile(ByteBlock file, const Utf16ToGbkFunction& toGbk) {
  std::size_t markSize = 0;
  const Encoding encoding = EncodingOf(file.data.get(), file.size, markSize);
  if (encoding != Encoding::kGbk) {
    ConvertingReader reader(encoding, toGbk);
    reader.Feed(file.data.get() + markSize, file.size - markSize);
    file = {};
    return Converted(reader);
  }
  const void* zero = file.size > 0 ? std::memchr(file.data.get(), 0, file.size) : nullptr;
  const std::size_t end =
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - file.data.get()) : file.size;
  return PlainText(std::move(file), end);
}

NumberText ReadNumberFile(const std::filesystem::path& path, const FileOpener& open,
                          const Utf16ToGbkFunction& toGbk, std::size_t pieceBytes,
                          const ReadProgress& progress) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return {};
  const FileHandle file = open(path);
  if (!file) return {};
  std::FILE* in = file.get();
  const std::uintmax_t expected = std::filesystem::file_size(path, error);
  pieceBytes = std::max<std::size_t>(pieceBytes, 1);
  std::uint64_t done = 0;
  const auto told = [&](std::size_t bytes) {
    done += bytes;
    return !progress || progress(done, error ? 0 : expected);
  };

  // The first piece tells the encoding by the mark (the smallest pieces are
  // read on until a mark would fit), and holds the early zero byte of most
  // binary files.
  ByteBuffer buffer;
  bool ended = false;
  do {
    if (!ReadPiece(in, buffer, pieceBytes, ended)) return {};
  } while (buffer.Size() < 3 && !ended);
  if (!told(buffer.Size())) return {};
  std::size_t markSize = 0;
  const Encoding encoding = EncodingOf(buffer.Data(), buffer.Size(), markSize);
  if (encoding != Encoding::kGbk) {
    ConvertingReader reader(encoding, toGbk);
    bool more = reader.Feed(buffer.Data() + markSize, buffer.Size() - markSize);
    while (more && !ended) {
      buffer.Truncate(0);
      if (!ReadPiece(in, buffer, pieceBytes, ended) || !told(buffer.Size())) return {};
      more = reader.Feed(buffer.Data(), buffer.Size());
    }
    return Converted(reader);
  }

  std::size_t searched = 0;
  for (;;) {
    const void* zero = std::memchr(buffer.Data() + searched, 0, buffer.Size() - searched);
    if (zero != nullptr) {
      buffer.Truncate(static_cast<std::size_t>(static_cast<const char*>(zero) - buffer.Data()));
      break;
    }
    searched = buffer.Size();
    if (ended) break;
    // Room for the whole file, so that a text file is read straight into the
    // one block the list keeps. One byte more tells whether it grew meanwhile.
    if (!error) buffer.Reserve(static_cast<std::size_t>(expected) + 1);
    if (!ReadPiece(in, buffer, pieceBytes, ended) || !told(buffer.Size() - searched)) return {};
  }
  NumberText text;
  text.bytes = buffer.Release();
  text.end = text.bytes.size;
  return text;
}

}  // namespace dialer
