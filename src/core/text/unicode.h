// Stand-in for the text module's decoders, enough for the table import until
// the real one lands (then this file goes and theirs takes its place). BMP
// characters of GB18030's four-byte range decode to U+FFFD here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers/text_list_file.h"

namespace dialer {

inline std::u16string Gb18030ToUtf16(std::string_view bytes,
                                     const GbkPairsToUtf16Function& decodePairs) {
  // Every pair goes to the platform in one call, their places kept.
  std::u16string units;
  std::string pairs;
  std::vector<std::size_t> pairPlaces;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned lead = b[i];
    if (lead < 0x80) {
      units.push_back(static_cast<char16_t>(lead));
      ++i;
      continue;
    }
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < size) {
      const unsigned second = b[i + 1];
      if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE)) {
        pairs.append(bytes.substr(i, 2));
        pairPlaces.push_back(units.size());
        units.push_back(u'\uFFFD');
        i += 2;
        continue;
      }
      if (second >= 0x30 && second <= 0x39 && i + 3 < size && b[i + 2] >= 0x81 &&
          b[i + 2] <= 0xFE && b[i + 3] >= 0x30 && b[i + 3] <= 0x39) {
        const unsigned long linear =
            ((((lead - 0x81) * 10ul + (second - 0x30)) * 126ul + (b[i + 2] - 0x81)) * 10ul) +
            (b[i + 3] - 0x30);
        constexpr unsigned long kSupplementaryStart = ((0x90 - 0x81) * 10ul) * 126ul * 10ul;
        if (linear >= kSupplementaryStart && linear - kSupplementaryStart <= 0xFFFFF) {
          const unsigned long offset = linear - kSupplementaryStart;
          units.push_back(static_cast<char16_t>(0xD800 | offset >> 10));
          units.push_back(static_cast<char16_t>(0xDC00 | (offset & 0x3FF)));
        } else {
          units.push_back(u'\uFFFD');
        }
        i += 4;
        continue;
      }
    }
    units.push_back(u'\uFFFD');
    ++i;
  }
  if (!pairs.empty() && decodePairs) {
    std::u16string decoded = decodePairs(pairs);
    if (decoded.size() != pairPlaces.size()) {
      decoded.clear();
      for (std::size_t p = 0; p < pairs.size(); p += 2) {
        const std::u16string one = decodePairs(std::string_view(pairs).substr(p, 2));
        decoded.push_back(one.size() == 1 ? one[0] : u'\uFFFD');
      }
    }
    for (std::size_t k = 0; k < pairPlaces.size(); ++k) units[pairPlaces[k]] = decoded[k];
  }
  return units;
}

namespace unicode_detail {

// The length of the well-formed UTF-8 sequence at `at`, or 0.
inline std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned next = byte(at + k);
    if (next < lower || next > upper) return 0;
    lower = 0x80;
    upper = 0xBF;
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  return length;
}

}  // namespace unicode_detail

inline bool IsValidUtf8(std::string_view text) {
  char32_t codePoint = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = unicode_detail::Utf8SequenceAt(text, i, codePoint);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

inline std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  char32_t codePoint = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = unicode_detail::Utf8SequenceAt(text, i, codePoint);
    if (length == 0) {
      units.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    i += length;
    if (codePoint < 0x10000) {
      units.push_back(static_cast<char16_t>(codePoint));
    } else {
      codePoint -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 | codePoint >> 10));
      units.push_back(static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF)));
    }
  }
  return units;
}

inline std::string Utf16ToUtf8(std::u16string_view units) {
  std::string text;
  text.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t codePoint = units[i];
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < units.size() &&
        units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      codePoint = 0xFFFD;
    }
    if (codePoint < 0x80) {
      text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
      text.push_back(static_cast<char>(0xC0 | codePoint >> 6));
      text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
      text.push_back(static_cast<char>(0xE0 | codePoint >> 12));
      text.push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xF0 | codePoint >> 18));
      text.push_back(static_cast<char>(0x80 | (codePoint >> 12 & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
  }
  return text;
}

}  // namespace dialer
