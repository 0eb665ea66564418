// UTF-8 to UTF-16 code units worked out from the table of well-formed byte
// sequences, for checking the number file's decoder against: at each place the
// longest start of a well-formed sequence is taken; if it is whole it is one
// character, else it is one "?" (one byte when not even the first byte fits).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dialer::test {

inline std::u16string ReferenceUtf8(std::string_view bytes) {
  struct Form {
    unsigned first, last;  // first byte
    std::size_t length;
    unsigned secondLow, secondHigh;  // second byte; the rest are 80..BF
  };
  static constexpr Form kForms[] = {
      {0x00, 0x7F, 1, 0, 0},       {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
      {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
      {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
  };
  const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::u16string units;
  for (std::size_t i = 0; i < bytes.size();) {
    const Form* form = nullptr;
    for (const Form& f : kForms)
      if (byte(i) >= f.first && byte(i) <= f.last) form = &f;
    if (form == nullptr) {
      units.push_back(u'?');
      ++i;
      continue;
    }
    std::size_t fits = 1;
    while (fits < form->length && i + fits < bytes.size()) {
      const unsigned low = fits == 1 ? form->secondLow : 0x80;
      const unsigned high = fits == 1 ? form->secondHigh : 0xBF;
      if (byte(i + fits) < low || byte(i + fits) > high) break;
      ++fits;
    }
    if (fits < form->length) {
      units.push_back(u'?');
      i += fits;
      continue;
    }
    static constexpr unsigned kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = byte(i) & kLeadBits[form->length];
    for (std::size_t k = 1; k < form->length; ++k) c = c << 6 | (byte(i + k) & 0x3F);
    if (c >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
    i += form->length;
  }
  return units;
}

}  // namespace dialer::test
