#include "core/numbers/unicode_to_gbk.h"

namespace dialer {
namespace {

Text AsciiOnly(std::u16string_view units) {
  Text text(units.size(), '?');
  for (std::size_t i = 0; i < units.size(); ++i)
    if (units[i] < 0x80) text[i] = static_cast<char>(units[i]);
  return text;
}

}  // namespace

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

void GbkWriter::Convert(std::size_t count) {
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

void ConvertingReader::Utf8Byte(unsigned byte) {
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

}  // namespace dialer
