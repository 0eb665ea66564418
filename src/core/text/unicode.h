// Every conversion between the program's GBK texts and Unicode (UTF-8 and
// UTF-16), and the decoders for files that come in other encodings (GB18030,
// UTF-8, UTF-16 with a mark). The GBK pair table itself is the platform's
// (PlatformServices::GbkPairsToUtf16): it is passed in as a function.
//
// One rule for what cannot be decoded: it becomes U+FFFD, and so does a lone
// surrogate (half of a pair without its other half), whichever way it goes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace dialer {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Whole two-byte GBK characters to UTF-16, U+FFFD for each one GBK leaves
// undefined (PlatformServices::GbkPairsToUtf16). May be called from a worker.
using GbkPairsToUtf16Function = std::function<std::u16string(std::string_view)>;

void AppendUtf8(char32_t codePoint, std::string& out);
void AppendUtf16(char32_t codePoint, std::u16string& out);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);
// The same units with every lone surrogate replaced by U+FFFD.
std::u16string WithoutLoneSurrogates(std::u16string_view units);

// UTF-8 decoded strictly: what is not well-formed (a stray continuation byte,
// a byte that never starts a character, an overlong form, a surrogate, a code
// point above U+10FFFF, a sequence cut short) becomes one U+FFFD for each
// maximal subpart, i.e. the longest start of a well-formed sequence, or else
// one byte. So E5 BC "1" reads U+FFFD "1", and the overlong C0 80 two U+FFFD.
std::u16string Utf8ToUtf16(std::string_view bytes);
// The same, put at the end of `out`: many texts into one buffer.
void AppendUtf8AsUtf16(std::string_view bytes, std::u16string& out);
bool IsValidUtf8(std::string_view bytes);

// The strict UTF-8 decoder a byte at a time, for text that comes in pieces.
class Utf8Decoder {
 public:
  // Puts the characters this byte ends: none, one, or two when it shows the
  // sequence before it cut short (U+FFFD) and is itself a whole character.
  template <typename Put>
  void Byte(unsigned char byte, Put&& put) {
    if (needed_ > 0) {
      if (byte >= lower_ && byte <= upper_) {
        lower_ = 0x80;
        upper_ = 0xBF;
        codePoint_ = codePoint_ << 6 | (byte & 0x3F);
        if (--needed_ == 0) put(codePoint_);
        return;
      }
      Error(put);
      needed_ = 0;
      lower_ = 0x80;
      upper_ = 0xBF;
    }
    Start(byte, put);
  }

  // The end of the text: a sequence still under way is one U+FFFD.
  template <typename Put>
  void Finish(Put&& put) {
    if (needed_ > 0) Error(put);
    needed_ = 0;
  }

  bool InSequence() const { return needed_ > 0; }
  // How many U+FFFD stood for bytes that were not well-formed.
  std::size_t Errors() const { return errors_; }

 private:
  template <typename Put>
  void Start(unsigned char byte, Put& put) {
    // The second byte's range rules out overlong forms (E0, F0), surrogates
    // (ED) and what lies above U+10FFFF (F4); C0, C1 and F5 up never start a
    // character.
    if (byte < 0x80) {
      put(static_cast<char32_t>(byte));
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
      Error(put);
    }
  }

  template <typename Put>
  void Error(Put& put) {
    ++errors_;
    put(kReplacementCharacter);
  }

  char32_t codePoint_ = 0;
  int needed_ = 0;
  unsigned lower_ = 0x80;
  unsigned upper_ = 0xBF;
  std::size_t errors_ = 0;
};

// UTF-16 code units to bytes in the given order, and back. An odd last byte
// belongs to no unit and reads as U+FFFD; lone surrogates read and write as
// U+FFFD.
std::string Utf16ToBytes(std::u16string_view units, bool bigEndian);
std::u16string Utf16BytesToUtf16(std::string_view bytes, bool bigEndian);

// The encodings a byte-order mark at the very start tells; without one, GBK.
enum class Encoding { kGbk, kUtf8, kUtf16Le, kUtf16Be };

// The encoding and the length of its mark. A UTF-16 mark (Excel's "Unicode
// text" export) comes before the zero-byte rule of number files, which would
// otherwise stop after the first character.
Encoding EncodingOf(const char* bytes, std::size_t size, std::size_t& markSize);

// GBK to Unicode by the decoding rule of core/text/gbk.h: ASCII as it is,
// whole two-byte characters through the platform's table, and any byte that
// does not begin one U+FFFD on its own (the byte after it is read afresh).
std::u16string GbkToUtf16(std::string_view gbk, const GbkPairsToUtf16Function& decodePairs);
std::string GbkToUtf8(std::string_view gbk, const GbkPairsToUtf16Function& decodePairs);

// GB18030, of which GBK is the two-byte part: ASCII, two-byte characters
// through the platform's GBK table, four-byte ones by the standard's ranges
// (the Basic Multilingual Plane) and arithmetic (U+10000 to U+10FFFF).
// 0x80 alone is the euro sign, as the Chinese Windows code page writes it;
// 0xFF alone, an unassigned four-byte code and a broken sequence read as
// U+FFFD (a broken sequence loses its first byte only). With the pairs read
// as that code page reads them (A8 BC is U+E7C7 there), 81 35 F4 37 is
// U+1E3F, so that each character has one reading.
std::u16string Gb18030ToUtf16(std::string_view bytes, const GbkPairsToUtf16Function& decodePairs);
std::string Gb18030ToUtf8(std::string_view bytes, const GbkPairsToUtf16Function& decodePairs);

// A text file's bytes of unknown encoding, as a list import reads them: a
// byte-order mark says (UTF-8, UTF-16 LE or BE; the mark itself dropped);
// without one, valid UTF-8 is UTF-8 and anything else GB18030.
std::u16string DecodeTextFile(std::string_view bytes, const GbkPairsToUtf16Function& decodePairs);

}  // namespace dialer
