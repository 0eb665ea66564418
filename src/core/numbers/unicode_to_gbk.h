// Number files in UTF-8 or UTF-16, told by their byte-order mark, decoded
// and converted to GBK as their bytes come in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/numbers/byte_buffer.h"
#include "core/text/text.h"
#include "core/text/unicode.h"

namespace dialer {

// UTF-16 code units (host order) to GBK, "?" for what GBK cannot hold. The
// toolkit edge supplies the real one; without it only ASCII survives. It is
// given whole characters: a surrogate pair is never cut in two.
using Utf16ToGbkFunction = std::function<Text(std::u16string_view)>;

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

  ByteBlock Finish() {
    End();
    return out_.Release();
  }

 private:
  static constexpr std::size_t kUnitsPerConversion = 32 * 1024;

  void End() {
    if (!ended_) Convert(units_.size());
    ended_ = true;
  }

  void Convert(std::size_t count);

  const Utf16ToGbkFunction& toGbk_;
  std::u16string units_;
  bool ended_ = false;
  ByteBuffer out_;
};

// A UTF-8 or UTF-16 file's bytes after its mark, decoded and converted to GBK
// as they come, in pieces of any size: a character cut between two pieces is
// put together again. UTF-8 is decoded strictly (Utf8Decoder); what is not
// well-formed, and a lone surrogate in UTF-16, becomes U+FFFD, which GBK
// holds as "?". The byte that shows a sequence cut short starts afresh.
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
        while (!utf8_.InSequence() && run < size && b[run] != 0 && b[run] < 0x80) ++run;
        if (run > i) {
          out_.PutAscii(bytes + i, run - i);
          i = run;
        } else {
          utf8_.Byte(b[i++], [this](char32_t c) { PutCodePoint(c); });
        }
      }
    } else {
      for (std::size_t i = 0; i < size && !out_.Ended(); ++i) Utf16Byte(b[i]);
    }
    return !out_.Ended();
  }

  // An odd last byte of UTF-16 belongs to no character and is dropped; a
  // UTF-8 sequence cut short by the end of the file is one U+FFFD.
  ByteBlock Finish() {
    utf8_.Finish([this](char32_t c) { PutCodePoint(c); });
    if (heldHigh_ != 0) PutCodePoint(kReplacementCharacter);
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
    Utf16Unit(static_cast<char16_t>(encoding_ == Encoding::kUtf16Le ? first | byte << 8
                                                                    : first << 8 | byte));
  }

  void Utf16Unit(char16_t unit) {
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (heldHigh_ != 0) {
      const char16_t high = heldHigh_;
      heldHigh_ = 0;
      if (low) {
        out_.Put(high);
        out_.Put(unit);
        return;
      }
      PutCodePoint(kReplacementCharacter);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
      heldHigh_ = unit;
    else
      PutCodePoint(low ? kReplacementCharacter : unit);
  }

  // The decoder gives no surrogate as a code point.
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
  int heldByte_ = -1;      // UTF-16: the first byte of a unit
  char16_t heldHigh_ = 0;  // UTF-16: a high surrogate waiting for its low half
  Utf8Decoder utf8_;
};

}  // namespace dialer
