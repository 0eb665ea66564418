#include "core/numbers/number_file.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/text/fatal_error.h"

namespace dialer {
namespace {

// A block of bytes that grows as it is filled and hands over only what it
// holds: realloc gives back the unused end in place.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  explicit ByteBuffer(ByteBlock block)
      : data_(std::move(block.data)), size_(block.size), capacity_(block.size) {}

  char* Data() const { return data_.get(); }
  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return capacity_; }

  void Reserve(std::size_t capacity) {
    if (capacity > capacity_) Resize(capacity);
  }
  // Room for at least `bytes` more; the capacity at least doubles.
  char* Room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) Resize(std::max(size_ + bytes, capacity_ * 2));
    return data_.get() + size_;
  }
  void Added(std::size_t bytes) { size_ += bytes; }
  void Append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void Truncate(std::size_t size) { size_ = std::min(size, size_); }

  ByteBlock Release() {
    if (size_ < capacity_) Resize(size_);
    ByteBlock block;
    block.data = std::move(data_);
    block.size = size_;
    size_ = capacity_ = 0;
    return block;
  }

 private:
  void Resize(std::size_t capacity) {
    if (capacity == 0) {
      data_.reset();
    } else {
      void* resized = std::realloc(data_.get(), capacity);
      if (resized == nullptr) throw AllocationFailure(capacity);
      static_cast<void>(data_.release());
      data_.reset(static_cast<char*>(resized));
    }
    capacity_ = capacity;
  }

  std::unique_ptr<char[], ByteBlock::Free> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

Text AsciiOnly(std::u16string_view units) {
  Text text(units.size(), '?');
  for (std::size_t i = 0; i < units.size(); ++i)
    if (units[i] < 0x80) text[i] = static_cast<char>(units[i]);
  return text;
}

// Excel's "Unicode text" export. The mark comes before the zero-byte rule,
// which would otherwise stop after the first character.
bool HasUtf16Mark(const char* bytes, std::size_t size, bool& littleEndian) {
  if (size < 2) return false;
  const auto first = static_cast<unsigned char>(bytes[0]);
  const auto second = static_cast<unsigned char>(bytes[1]);
  littleEndian = first == 0xFF && second == 0xFE;
  return littleEndian || (first == 0xFE && second == 0xFF);
}

// A UTF-16 file's bytes after its mark, converted to GBK as they come until
// the first zero character ends the text. Each conversion takes whole
// characters (a surrogate pair is never cut), so the result is that of
// converting everything at once, without holding the file's characters twice.
class Utf16Reader {
 public:
  Utf16Reader(bool littleEndian, const Utf16ToGbkFunction& toGbk)
      : littleEndian_(littleEndian), toGbk_(toGbk) {
    units_.reserve(kUnitsPerConversion);
  }

  // False once the text has ended: nothing after that counts.
  bool Feed(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size && !ended_; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (heldByte_ < 0) {
        heldByte_ = byte;
        continue;
      }
      const auto first = static_cast<unsigned>(heldByte_);
      heldByte_ = -1;
      const auto unit =
          static_cast<char16_t>(littleEndian_ ? first | byte << 8 : first << 8 | byte);
      if (unit == 0) {
        Convert(units_.size());
        ended_ = true;
        break;
      }
      units_.push_back(unit);
      if (units_.size() == kUnitsPerConversion) {
        const bool highSurrogateLast = (units_.back() & 0xFC00) == 0xD800;
        Convert(units_.size() - (highSurrogateLast ? 1 : 0));
      }
    }
    return !ended_;
  }

  // An odd last byte belongs to no character and is dropped.
  NumberText Finish() {
    if (!ended_) Convert(units_.size());
    NumberText text;
    text.bytes = out_.Release();
    text.end = text.bytes.size;
    return text;
  }

 private:
  static constexpr std::size_t kUnitsPerConversion = 32 * 1024;

  void Convert(std::size_t count) {
    const std::u16string_view units(units_.data(), count);
    Text gbk = toGbk_ ? toGbk_(units) : AsciiOnly(units);
    units_.erase(0, count);
    const std::size_t zero = gbk.find('\0');
    if (zero != Text::npos) {
      gbk.resize(zero);
      ended_ = true;
    }
    out_.Append(gbk);
  }

  bool littleEndian_;
  const Utf16ToGbkFunction& toGbk_;
  std::u16string units_;
  int heldByte_ = -1;
  bool ended_ = false;
  ByteBuffer out_;
};

// The text of a file that is not UTF-16, whose first `end` bytes hold no zero
// byte: after a UTF-8 mark, if there is one, up to `end`.
NumberText PlainText(ByteBlock file, std::size_t end) {
  NumberText text;
  const auto* b = reinterpret_cast<const unsigned char*>(file.data.get());
  if (end >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) text.begin = 3;
  // What follows a zero byte early in a large file must not stay in memory.
  ByteBuffer bytes(std::move(file));
  bytes.Truncate(end);
  text.bytes = bytes.Release();
  text.end = text.bytes.size;
  return text;
}

// Reads up to `bytes` more into the buffer, within its capacity unless it is
// full. False on a read error; `ended` at the end of the file.
bool ReadPiece(std::ifstream& in, ByteBuffer& buffer, std::size_t bytes, bool& ended) {
  if (buffer.Size() == buffer.Capacity()) buffer.Room(bytes);
  bytes = std::min(bytes, buffer.Capacity() - buffer.Size());
  in.read(buffer.Data() + buffer.Size(), static_cast<std::streamsize>(bytes));
  buffer.Added(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return false;
  ended = in.eof();
  return ended || static_cast<bool>(in);
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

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
    if (byte >= 0x80) {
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

void ByteBlock::Free::operator()(char* bytes) const { std::free(bytes); }

ByteBlock ByteBlock::Copy(std::string_view bytes) {
  ByteBuffer buffer;
  buffer.Append(bytes);
  return buffer.Release();
}

NumberText DecodeNumberFile(ByteBlock file, const Utf16ToGbkFunction& toGbk) {
  bool littleEndian = false;
  if (HasUtf16Mark(file.data.get(), file.size, littleEndian)) {
    Utf16Reader reader(littleEndian, toGbk);
    reader.Feed(file.data.get() + 2, file.size - 2);
    file = {};
    return reader.Finish();
  }
  const void* zero = file.size > 0 ? std::memchr(file.data.get(), 0, file.size) : nullptr;
  const std::size_t end =
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - file.data.get()) : file.size;
  return PlainText(std::move(file), end);
}

NumberText ReadNumberFile(const std::filesystem::path& path, const Utf16ToGbkFunction& toGbk,
                          std::size_t pieceBytes) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const std::uintmax_t expected = std::filesystem::file_size(path, error);
  pieceBytes = std::max<std::size_t>(pieceBytes, 2);

  // The first piece tells a UTF-16 file by its mark, and holds the early zero
  // byte of most binary files.
  ByteBuffer buffer;
  bool ended = false;
  if (!ReadPiece(in, buffer, pieceBytes, ended)) return {};
  bool littleEndian = false;
  if (HasUtf16Mark(buffer.Data(), buffer.Size(), littleEndian)) {
    Utf16Reader reader(littleEndian, toGbk);
    bool more = reader.Feed(buffer.Data() + 2, buffer.Size() - 2);
    while (more && !ended) {
      buffer.Truncate(0);
      if (!ReadPiece(in, buffer, pieceBytes, ended)) return {};
      more = reader.Feed(buffer.Data(), buffer.Size());
    }
    return reader.Finish();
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
    if (!ReadPiece(in, buffer, pieceBytes, ended)) return {};
  }
  ByteBlock bytes = buffer.Release();
  const std::size_t end = bytes.size;
  return PlainText(std::move(bytes), end);
}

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
