/*
 * Converts between GBK or GB18030 bytes, UTF-8 and UTF-16, and picks the encoding of a text file
 * from its byte order mark or, without one, from whether it is valid UTF-8. GBK decoding gathers
 * every run of whole lead/trail pairs into one buffer and hands it once to the caller's
 * decodePairs function. It then repeats the same walk, sending ASCII bytes, pair runs and the
 * GB18030 extras to a sink that appends UTF-16 or UTF-8. On the way out, lone surrogates and
 * values past U+10FFFF become U+FFFD.
 */
#include "core/text/unicode.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/text/gbk.h"

namespace dialer {
namespace {

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Calls put with each code point of the units; a lone surrogate is U+FFFD.
template <typename Put>
void EachCodePoint(std::u16string_view units, Put&& put) {
  // A high unit followed by a low one joins into one code point, and the ++i consumes the low
  // unit. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t code = units[i];
    if (IsHighSurrogate(code) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]))
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
    else if (IsHighSurrogate(code) || IsLowSurrogate(code))
      code = kReplacementCharacter;
    put(code);
  }
}

// The first four-byte code (counted from 81 30 81 30) of each run of
// consecutive code points the four-byte form covers in the Basic Multilingual
// Plane, and the code point it stands for.
struct FourByteRange {
  std::uint16_t code;
  char16_t codePoint;
};
// Must stay sorted by code with its first entry at 0: FourByteCodePoint's upper_bound relies on
// the order, and its step back relies on that first entry.
constexpr FourByteRange kFourByteRanges[] = {
    {0, 0x0080},     {36, 0x00A5},    {38, 0x00A9},    {45, 0x00B2},    {50, 0x00B8},
    {81, 0x00D8},    {89, 0x00E2},    {95, 0x00EB},    {96, 0x00EE},    {100, 0x00F4},
    {103, 0x00F8},   {104, 0x00FB},   {105, 0x00FD},   {109, 0x0102},   {126, 0x0114},
    {133, 0x011C},   {148, 0x012C},   {172, 0x0145},   {175, 0x0149},   {179, 0x014E},
    {208, 0x016C},   {306, 0x01CF},   {307, 0x01D1},   {308, 0x01D3},   {309, 0x01D5},
    {310, 0x01D7},   {311, 0x01D9},   {312, 0x01DB},   {313, 0x01DD},   {341, 0x01FA},
    {428, 0x0252},   {443, 0x0262},   {544, 0x02C8},   {545, 0x02CC},   {558, 0x02DA},
    {741, 0x03A2},   {742, 0x03AA},   {749, 0x03C2},   {750, 0x03CA},   {805, 0x0402},
    {819, 0x0450},   {820, 0x0452},   {7922, 0x2011},  {7924, 0x2017},  {7925, 0x201A},
    {7927, 0x201E},  {7934, 0x2027},  {7943, 0x2031},  {7944, 0x2034},  {7945, 0x2036},
    {7950, 0x203C},  {8062, 0x20AD},  {8148, 0x2104},  {8149, 0x2106},  {8152, 0x210A},
    {8164, 0x2117},  {8174, 0x2122},  {8236, 0x216C},  {8240, 0x217A},  {8262, 0x2194},
    {8264, 0x219A},  {8374, 0x2209},  {8380, 0x2210},  {8381, 0x2212},  {8384, 0x2216},
    {8388, 0x221B},  {8390, 0x2221},  {8392, 0x2224},  {8393, 0x2226},  {8394, 0x222C},
    {8396, 0x222F},  {8401, 0x2238},  {8406, 0x223E},  {8416, 0x2249},  {8419, 0x224D},
    {8424, 0x2253},  {8437, 0x2262},  {8439, 0x2268},  {8445, 0x2270},  {8482, 0x2296},
    {8485, 0x229A},  {8496, 0x22A6},  {8521, 0x22C0},  {8603, 0x2313},  {8936, 0x246A},
    {8946, 0x249C},  {9046, 0x254C},  {9050, 0x2574},  {9063, 0x2590},  {9066, 0x2596},
    {9076, 0x25A2},  {9092, 0x25B4},  {9100, 0x25BE},  {9108, 0x25C8},  {9111, 0x25CC},
    {9113, 0x25D0},  {9131, 0x25E6},  {9162, 0x2607},  {9164, 0x260A},  {9218, 0x2641},
    {9219, 0x2643},  {11329, 0x2E82}, {11331, 0x2E85}, {11334, 0x2E89}, {11336, 0x2E8D},
    {11346, 0x2E98}, {11361, 0x2EA8}, {11363, 0x2EAB}, {11366, 0x2EAF}, {11370, 0x2EB4},
    {11372, 0x2EB8}, {11375, 0x2EBC}, {11389, 0x2ECB}, {11682, 0x2FFC}, {11686, 0x3004},
    {11687, 0x3018}, {11692, 0x301F}, {11694, 0x302A}, {11714, 0x303F}, {11716, 0x3094},
    {11723, 0x309F}, {11725, 0x30F7}, {11730, 0x30FF}, {11736, 0x312A}, {11982, 0x322A},
    {11989, 0x3232}, {12102, 0x32A4}, {12336, 0x3390}, {12348, 0x339F}, {12350, 0x33A2},
    {12384, 0x33C5}, {12393, 0x33CF}, {12395, 0x33D3}, {12397, 0x33D6}, {12510, 0x3448},
    {12553, 0x3474}, {12851, 0x359F}, {12962, 0x360F}, {12973, 0x361B}, {13738, 0x3919},
    {13823, 0x396F}, {13919, 0x39D1}, {13933, 0x39E0}, {14080, 0x3A74}, {14298, 0x3B4F},
    {14585, 0x3C6F}, {14698, 0x3CE1}, {15583, 0x4057}, {15847, 0x4160}, {16318, 0x4338},
    {16434, 0x43AD}, {16438, 0x43B2}, {16481, 0x43DE}, {16729, 0x44D7}, {17102, 0x464D},
    {17122, 0x4662}, {17315, 0x4724}, {17320, 0x472A}, {17402, 0x477D}, {17418, 0x478E},
    {17859, 0x4948}, {17909, 0x497B}, {17911, 0x497E}, {17915, 0x4984}, {17916, 0x4987},
    {17936, 0x499C}, {17939, 0x49A0}, {17961, 0x49B8}, {18664, 0x4C78}, {18703, 0x4CA4},
    {18814, 0x4D1A}, {18962, 0x4DAF}, {19043, 0x9FA6}, {33469, 0xE76C}, {33470, 0xE7C8},
    {33471, 0xE7E7}, {33484, 0xE815}, {33485, 0xE819}, {33490, 0xE81F}, {33497, 0xE827},
    {33501, 0xE82D}, {33505, 0xE833}, {33513, 0xE83C}, {33520, 0xE844}, {33536, 0xE856},
    {33550, 0xE865}, {37845, 0xF92D}, {37921, 0xF97A}, {37948, 0xF996}, {38029, 0xF9E8},
    {38038, 0xF9F2}, {38064, 0xFA10}, {38065, 0xFA12}, {38066, 0xFA15}, {38069, 0xFA19},
    {38075, 0xFA22}, {38076, 0xFA25}, {38078, 0xFA2A}, {39108, 0xFE32}, {39109, 0xFE45},
    {39113, 0xFE53}, {39114, 0xFE58}, {39115, 0xFE67}, {39116, 0xFE6C}, {39265, 0xFF5F},
    {39394, 0xFFE6},
};
constexpr std::uint32_t kFourByteCodesInPlane0 = 39420;    // up to 84 31 A4 39, U+FFFF
constexpr std::uint32_t kFirstSupplementaryCode = 189000;  // 90 30 81 30, U+10000

// The code point of a four-byte code, or U+FFFD when none has it.
char32_t FourByteCodePoint(std::uint32_t code) {
  // upper_bound finds the first range that starts after code, and the entry before it holds code.
  // The result is that range's codePoint plus the offset into it: code 37 lands in the range
  // starting at 36 and gives 0x00A5 + 1.
  if (code < kFourByteCodesInPlane0) {
    const FourByteRange* range =
        std::upper_bound(std::begin(kFourByteRanges), std::end(kFourByteRanges), code,
                         [](std::uint32_t c, const FourByteRange& r) { return c < r.code; }) -
        1;
    return range->codePoint + (code - range->code);
  }
  // Codes from kFirstSupplementaryCode on map one to one onto U+10000 up to U+10FFFF. Codes
  // between the two constants, and codes past that span, fall through to U+FFFD.
  if (code >= kFirstSupplementaryCode && code - kFirstSupplementaryCode <= 0xFFFFF)
    return 0x10000 + (code - kFirstSupplementaryCode);
  return kReplacementCharacter;
}

constexpr bool IsDigitByte(unsigned char byte) { return byte >= 0x30 && byte <= 0x39; }

// The length of the run of whole GBK pairs at i (0 when none starts there).
std::size_t PairRunAt(std::string_view bytes, std::size_t i) {
  const auto byte = [bytes](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  std::size_t end = i;
  // Only whole pairs count. A lead byte that is the last byte, or that is followed by a byte that
  // cannot trail, ends the run, so the length is always even.
  while (end + 1 < bytes.size() && IsGbkLeadByte(byte(end)) && IsGbkTrailByte(byte(end + 1)))
    end += 2;
  return end - i;
}

// Walks GBK or GB18030 bytes, handing code points and the units of runs of
// whole GBK pairs to the sink. The platform's table is asked once for all
// the pairs of the text: setting it up costs more than decoding a name, and
// a list holds a million of them. Every pair is one unit (GBK lies in the
// Basic Multilingual Plane); a table that answers otherwise is asked run by
// run.
template <typename Sink>
void DecodeGbkFamily(std::string_view bytes, bool gb18030,
                     const GbkPairsToUtf16Function& decodePairs, Sink&& sink) {
  const auto byte = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // The runs are where the walk below finds them: a four-byte GB18030
  // character holds no pair (its second and fourth bytes are digits).
  std::string pairs;
  // This pass steps exactly as the second one does: one byte for ASCII or a byte outside a run,
  // and the whole length for a run. The buffered runs therefore come in the order the second pass
  // meets them.
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t run = byte(i) < 0x80 ? 0 : PairRunAt(bytes, i);
    pairs.append(bytes.substr(i, run));
    i += run > 0 ? run : 1;
  }
  std::u16string units;
  // decodePairs is not called at all when the text has no pairs.
  if (!pairs.empty()) units = decodePairs(pairs);
  // When the answer has one unit per pair (three pairs, six bytes, three units), each run takes
  // its slice of that one answer in turn. Otherwise each run is decoded again on its own, so a
  // long or short answer cannot shift the units of later runs.
  const bool unitPerPair = units.size() * 2 == pairs.size();
  std::size_t nextUnit = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (byte(i) < 0x80) {
      sink.CodePoint(byte(i++));
      continue;
    }
    const std::size_t run = PairRunAt(bytes, i);
    if (run > 0) {
      if (unitPerPair) {
        sink.Units(std::u16string_view(units).substr(nextUnit, run / 2));
        nextUnit += run / 2;
      } else {
        sink.Units(decodePairs(bytes.substr(i, run)));
      }
      i += run;
    } else if (gb18030 && byte(i) == 0x80) {
      sink.CodePoint(0x20AC);
      ++i;
    } else if (gb18030 && i + 3 < bytes.size() && IsGbkLeadByte(byte(i)) &&
               IsDigitByte(byte(i + 1)) && IsGbkLeadByte(byte(i + 2)) && IsDigitByte(byte(i + 3))) {
      // Lead, digit, lead, digit counted as a mixed-radix number, the third byte having 126
      // values. 81 30 81 31 gives 1, and 82 30 81 30 gives 10 * 126 * 10 = 12600.
      const std::uint32_t code =
          ((static_cast<std::uint32_t>(byte(i) - 0x81) * 10 + (byte(i + 1) - 0x30)) * 126 +
           (byte(i + 2) - 0x81)) *
              10 +
          (byte(i + 3) - 0x30);
      sink.CodePoint(FourByteCodePoint(code));
      i += 4;
    } else {
      // This covers a lead byte without a valid trail, a lead byte at the end, 0xFF, and 0x80 in
      // GBK. Each gives one U+FFFD and advances one byte, so the next byte is read afresh.
      sink.CodePoint(kReplacementCharacter);
      ++i;
    }
  }
}

// Each sink holds a reference to the caller's string and appends to it, so it must not outlive
// that string.
struct Utf16Sink {
  std::u16string& out;
  void CodePoint(char32_t c) { AppendUtf16(c, out); }
  // The platform's table gives whole characters; anything else is mended here.
  void Units(std::u16string_view units) {
    EachCodePoint(units, [this](char32_t c) { AppendUtf16(c, out); });
  }
};

struct Utf8Sink {
  std::string& out;
  void CodePoint(char32_t c) { AppendUtf8(c, out); }
  // The same mending as Utf16Sink, with each code point then written as UTF-8.
  void Units(std::u16string_view units) {
    EachCodePoint(units, [this](char32_t c) { AppendUtf8(c, out); });
  }
};

}  // namespace

// One byte below 0x80, two below 0x800, three below 0x10000 and four up to 0x10FFFF. U+4E2D gives
// E4 B8 AD.
void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    // Surrogate code points are never written as UTF-8; they become U+FFFD, which is EF BF BD.
    if (IsHighSurrogate(code) || IsLowSurrogate(code)) code = kReplacementCharacter;
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    // U+FFFD takes the three-byte branch, so the recursion ends after one step.
    AppendUtf8(kReplacementCharacter, out);
  }
}

void AppendUtf16(char32_t code, std::u16string& out) {
  // U+1F600 minus 0x10000 is 0xF600, which gives the units D83D and DE00.
  if (code >= 0x10000 && code <= 0x10FFFF) {
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | code >> 10));
    out.push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
  } else if (code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code)) {
    out.push_back(static_cast<char16_t>(kReplacementCharacter));
  } else {
    out.push_back(static_cast<char16_t>(code));
  }
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  // Only a starting size; the string grows as needed.
  out.reserve(units.size() * 3 / 2);
  EachCodePoint(units, [&out](char32_t c) { AppendUtf8(c, out); });
  return out;
}

// Valid pairs come out unchanged, because EachCodePoint joins them and AppendUtf16 splits them
// again. Only unpaired units change, each to one U+FFFD, so the length is kept.
std::u16string WithoutLoneSurrogates(std::u16string_view units) {
  std::u16string out;
  out.reserve(units.size());
  EachCodePoint(units, [&out](char32_t c) { AppendUtf16(c, out); });
  return out;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  AppendUtf8AsUtf16(bytes, out);
  return out;
}

void AppendUtf8AsUtf16(std::string_view bytes, std::u16string& out) {
  // No character takes more units than bytes, so the units are written
  // straight into room made once, and the rest given back after.
  const std::size_t start = out.size();
  out.resize(start + bytes.size());
  char16_t* at = out.data() + start;
  Utf8Decoder decoder;
  const auto put = [&at](char32_t code) {
    if (code >= 0x10000 && code <= 0x10FFFF) {
      code -= 0x10000;
      *at++ = static_cast<char16_t>(0xD800 | code >> 10);
      *at++ = static_cast<char16_t>(0xDC00 | (code & 0x3FF));
    } else if (code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code)) {
      *at++ = static_cast<char16_t>(kReplacementCharacter);
    } else {
      *at++ = static_cast<char16_t>(code);
    }
  };
  for (char c : bytes) decoder.Byte(static_cast<unsigned char>(c), put);
  decoder.Finish(put);
  // Gives back the unused room; the three bytes E4 B8 AD end as one unit.
  out.resize(static_cast<std::size_t>(at - out.data()));
}

bool IsValidUtf8(std::string_view bytes) {
  Utf8Decoder decoder;
  const auto ignore = [](char32_t) {};
  // Feeding stops at the first error, but Finish is still called before the count is read.
  for (std::size_t i = 0; i < bytes.size() && decoder.Errors() == 0; ++i)
    decoder.Byte(static_cast<unsigned char>(bytes[i]), ignore);
  decoder.Finish(ignore);
  return decoder.Errors() == 0;
}

std::string Utf16ToBytes(std::u16string_view units, bool bigEndian) {
  std::string out;
  out.reserve(units.size() * 2);
  // Lone surrogates become U+FFFD before writing. Each unit gives two bytes, high byte first when
  // bigEndian: U+4E2D gives 4E 2D big-endian and 2D 4E little-endian.
  for (char16_t unit : WithoutLoneSurrogates(units)) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  }
  return out;
}

std::u16string Utf16BytesToUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2 + 1);
  const auto byte = [bytes](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
  };
  // The loop pairs bytes only while two remain, so an odd last byte is left out here.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(
        static_cast<char16_t>(bigEndian ? byte(i) << 8 | byte(i + 1) : byte(i) | byte(i + 1) << 8));
  std::u16string out = WithoutLoneSurrogates(units);
  // That odd byte stands for one U+FFFD at the end: 41 00 42 little-endian gives "A" then U+FFFD.
  if (bytes.size() % 2 != 0) out.push_back(static_cast<char16_t>(kReplacementCharacter));
  return out;
}

// FF FE is tested first, then FE FF, then EF BB BF. markSize is set before each test, so it holds
// the matched mark's length, or 0 for the GBK fallback.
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

std::u16string GbkToUtf16(std::string_view gbk, const GbkPairsToUtf16Function& decodePairs) {
  std::u16string out;
  out.reserve(gbk.size());
  DecodeGbkFamily(gbk, false, decodePairs, Utf16Sink{out});
  return out;
}

std::string GbkToUtf8(std::string_view gbk, const GbkPairsToUtf16Function& decodePairs) {
  std::string out;
  // Half again per byte fits a two-byte GBK character turning into three UTF-8 bytes; it is only a
  // starting size.
  out.reserve(gbk.size() + gbk.size() / 2);
  DecodeGbkFamily(gbk, false, decodePairs, Utf8Sink{out});
  return out;
}

std::u16string Gb18030ToUtf16(std::string_view bytes, const GbkPairsToUtf16Function& decodePairs) {
  std::u16string out;
  out.reserve(bytes.size());
  DecodeGbkFamily(bytes, true, decodePairs, Utf16Sink{out});
  return out;
}

std::string Gb18030ToUtf8(std::string_view bytes, const GbkPairsToUtf16Function& decodePairs) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  DecodeGbkFamily(bytes, true, decodePairs, Utf8Sink{out});
  return out;
}

std::u16string DecodeTextFile(std::string_view bytes, const GbkPairsToUtf16Function& decodePairs) {
  std::size_t markSize = 0;
  // markSize comes back as the mark's length, and the substr calls below drop the mark before
  // decoding.
  switch (EncodingOf(bytes.data(), bytes.size(), markSize)) {
    case Encoding::kUtf16Le:
      return Utf16BytesToUtf16(bytes.substr(markSize), false);
    case Encoding::kUtf16Be:
      return Utf16BytesToUtf16(bytes.substr(markSize), true);
    case Encoding::kUtf8:
      return Utf8ToUtf16(bytes.substr(markSize));
    case Encoding::kGbk:
      break;
  }
  // Without a mark, valid UTF-8 is read as UTF-8 and anything else as GB18030. GB18030 differs
  // from GBK here only at a lone 0x80 and at the four-byte form.
  return IsValidUtf8(bytes) ? Utf8ToUtf16(bytes) : Gb18030ToUtf16(bytes, decodePairs);
}

}  // namespace dialer
