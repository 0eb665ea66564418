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

// The encodings told by a byte-order mark at the very start of a file; any
// other file is GBK.
enum class Encoding { kGbk, kUtf8, kUtf16Le, kUtf16Be };

// The encoding and the length of its mark. A UTF-16 mark (Excel's "Unicode
// text" export) comes before the zero-byte rule, which would otherwise stop
// after the first character.
Encoding EncodingOf(const char* bytes, std::size_t size, std::size_t& markSize) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  markSize = 2;
  if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) return Encoding::kUtf16Le;
  if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) return Encoding::kUtf16Be;
  markSize = 3;
  if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return Encoding::kUtf8;
  markSize = 0;
  return Encoding::kGbk;
}

// UTF-16 code units to GBK as they come, until the first zero character ends
// the text. Each conversion takes whole characters (a surrogate pair is never
// cut), so the result is that of converting everything at once, without
// holding the file's characters twice.
class GbkWriter {
 public:
  explicit GbkWriter(const Utf16ToGbkFunction& toGbk) : toGbk_(toGbk) {
    units_.reserve(kUnitsPerConversion);
  }

  bool Ended() const { return ended_; }

  void Put(char16_t unit) {
    if (ended_) return;
    if (unit == 0) {
      End();
      return;
    }
    units_.push_back(unit);
    if (units_.size() == kUnitsPerConversion) {
      const bool highSurrogateLast = (units_.back() & 0xFC00) == 0xD800;
      Convert(units_.size() - (highSurrogateLast ? 1 : 0));
    }
  }

  // Characters from 1 to 0x7F, which need no look at each one on its own.
  void PutAscii(const char* ascii, std::size_t size) {
    while (size > 0 && !ended_) {
      const std::size_t count = std::min(size, kUnitsPerConversion - units_.size());
      units_.append(ascii, ascii + count);
      ascii += count;
      size -= count;
      if (units_.size() == kUnitsPerConversion) Convert(units_.size());
    }
  }

  NumberText Finish() {
    End();
    NumberText text;
    text.bytes = out_.Release();
    text.end = text.bytes.size;
    return text;
  }

 private:
  static constexpr std::size_t kUnitsPerConversion = 32 * 1024;

  void End() {
    if (!ended_) Convert(units_.size());
    ended_ = true;
  }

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

  const Utf16ToGbkFunction& toGbk_;
  std::u16string units_;
  bool ended_ = false;
  ByteBuffer out_;
};

// A UTF-8 or UTF-16 file's bytes after its mark, decoded and converted to GBK
// as they come, in pieces of any size: a character cut between two pieces is
// put together again.
//
// UTF-8 is decoded strictly. What is not well-formed (a stray continuation
// byte, a byte that never starts a character, an overlong form, a surrogate,
// a code point above U+10FFFF, a sequence cut short) becomes "?", one for
// each maximal subpart: the longest start of a well-formed sequence, or else
// one byte. So E5 BC followed by "1" reads "?1", while the overlong C0 80
// reads "??", as neither byte can start a well-formed sequence. The byte
// that shows a sequence cut short starts afresh.
class ConvertingReader {
 public:
  ConvertingReader(Encoding encoding, const Utf16ToGbkFunction& toGbk)
      : encoding_(encoding), out_(toGbk) {}

  // False once the text has ended: nothing after that counts.
  bool Feed(const char* bytes, std::size_t size) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (encoding_ == Encoding::kUtf8) {
      for (std::size_t i = 0; i < size && !out_.Ended();) {
        // Numbers are mostly ASCII: runs of it go in whole.
        std::size_t run = i;
        while (needed_ == 0 && run < size && b[run] != 0 && b[run] < 0x80) ++run;
        if (run > i) {
          out_.PutAscii(bytes + i, run - i);
          i = run;
        } else {
          Utf8Byte(b[i++]);
        }
      }
    } else {
      for (std::size_t i = 0; i < size && !out_.Ended(); ++i) Utf16Byte(b[i]);
    }
    return !out_.Ended();
  }

  // An odd last byte of UTF-16 belongs to no character and is dropped; a
  // UTF-8 sequence cut short by the end of the file is one "?".
  NumberText Finish() {
    if (needed_ > 0) out_.Put(u'?');
    return out_.Finish();
  }

 private:
  void Utf16Byte(unsigned byte) {
    if (heldByte_ < 0) {
      heldByte_ = static_cast<int>(byte);
      return;
    }
    const auto first = static_cast<unsigned>(heldByte_);
    heldByte_ = -1;
    out_.Put(static_cast<char16_t>(encoding_ == Encoding::kUtf16Le ? first | byte << 8
                                                                   : first << 8 | byte));
  }

  void Utf8Byte(unsigned byte) {
    if (needed_ > 0) {
      if (byte >= lower_ && byte <= upper_) {
        lower_ = 0x80;
        upper_ = 0xBF;
        codePoint_ = codePoint_ << 6 | (byte & 0x3F);
        if (++seen_ == needed_) {
          PutCodePoint(codePoint_);
          needed_ = 0;
        }
        return;
      }
      out_.Put(u'?');
      needed_ = 0;
      lower_ = 0x80;
      upper_ = 0xBF;
    }
    seen_ = 0;
    // The second byte's range rules out overlong forms (E0, F0), surrogates
    // (ED) and what lies above U+10FFFF (F4); C0, C1 and F5 up never start a
    // character.
    if (byte < 0x80) {
      out_.Put(static_cast<char16_t>(byte));
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
      codePoint_ = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed_ = 2;
      codePoint_ = byte & 0x0F;
      if (byte == 0xE0) lower_ = 0xA0;
      if (byte == 0xED) upper_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed_ = 3;
      codePoint_ = byte & 0x07;
      if (byte == 0xF0) lower_ = 0x90;
      if (byte == 0xF4) upper_ = 0x8F;
    } else {
      out_.Put(u'?');
    }
  }

  void PutCodePoint(char32_t codePoint) {
    if (codePoint < 0x10000) {
      out_.Put(static_cast<char16_t>(codePoint));
      return;
    }
    codePoint -= 0x10000;
    out_.Put(static_cast<char16_t>(0xD800 | codePoint >> 10));
    out_.Put(static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF)));
  }

  Encoding encoding_;
  GbkWriter out_;
  int heldByte_ = -1;  // UTF-16: the first byte of a unit
  // UTF-8: the sequence under way, its bytes still to come and the range the
  // next one must lie in.
  char32_t codePoint_ = 0;
  int needed_ = 0;
  int seen_ = 0;
  unsigned lower_ = 0x80;
  unsigned upper_ = 0xBF;
};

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
  std::size_t markSize = 0;
  const Encoding encoding = EncodingOf(file.data.get(), file.size, markSize);
  if (encoding != Encoding::kGbk) {
    ConvertingReader reader(encoding, toGbk);
    reader.Feed(file.data.get() + markSize, file.size - markSize);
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
  pieceBytes = std::max<std::size_t>(pieceBytes, 1);

  // The first piece tells the encoding by the mark (the smallest pieces are
  // read on until a mark would fit), and holds the early zero byte of most
  // binary files.
  ByteBuffer buffer;
  bool ended = false;
  do {
    if (!ReadPiece(in, buffer, pieceBytes, ended)) return {};
  } while (buffer.Size() < 3 && !ended);
  std::size_t markSize = 0;
  const Encoding encoding = EncodingOf(buffer.Data(), buffer.Size(), markSize);
  if (encoding != Encoding::kGbk) {
    ConvertingReader reader(encoding, toGbk);
    bool more = reader.Feed(buffer.Data() + markSize, buffer.Size() - markSize);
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
  NumberText text;
  text.bytes = buffer.Release();
  text.end = text.bytes.size;
  return text;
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
