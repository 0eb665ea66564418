#include "win32/gbk_codec.h"

#include <windows.h>

#include <climits>

#include "core/text/gbk.h"
#include "core/text/unicode.h"

namespace dialer::win32 {
namespace {

constexpr UINT kGbkCodePage = 936;

bool IsSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// The code page writes two characters as one byte that GBK does not have
// (0x80 and 0xFF), and gives each half of a surrogate pair its own "?". GBK
// holds none of them, and the program's rule is one "?" per character.
bool NeedsOwnQuestionMark(wchar_t unit) {
  return IsSurrogate(unit) || unit == 0x20AC || unit == 0xF8F5;
}

std::wstring OneQuestionMarkPerCharacterOutsideGbk(std::wstring_view wide) {
  std::wstring out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (!NeedsOwnQuestionMark(wide[i])) {
      out.push_back(wide[i]);
      continue;
    }
    out.push_back(L'?');
    if (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF)
      ++i;
  }
  return out;
}

}  // namespace

std::wstring GbkToWide(std::string_view gbk) {
  // Most cells are digits: no need for the code page's tables.
  if (IsAsciiText(gbk)) return std::wstring(gbk.begin(), gbk.end());
  // The code page alone would read 0x80 and 0xFF as characters and a broken
  // pair as "?" with the byte after it: the core's rule shows each such byte
  // as U+FFFD, as the other platform and the export do.
  const std::u16string units = GbkToUtf16(gbk, GbkPairsToUnits);
  return std::wstring(units.begin(), units.end());
}

std::u16string GbkPairsToUnits(std::string_view pairs) {
  std::u16string units;
  if (pairs.size() > INT_MAX) pairs = pairs.substr(0, INT_MAX);
  // The whole run at once when every pair is defined, else pair by pair, so
  // that an undefined one becomes U+FFFD and not the code page's default.
  const int length = static_cast<int>(pairs.size());
  const int count =
      MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, pairs.data(), length, nullptr, 0);
  if (count > 0) {
    units.resize(static_cast<std::size_t>(count));
    MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, pairs.data(), length,
                        reinterpret_cast<wchar_t*>(units.data()), count);
    return units;
  }
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    wchar_t unit = 0;
    units.push_back(
        MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, pairs.data() + i, 2, &unit, 1) == 1
            ? static_cast<char16_t>(unit)
            : u'\uFFFD');
  }
  return units;
}

Text WideToGbk(std::wstring_view wide) {
  if (wide.empty()) return {};
  std::wstring mended;
  for (const wchar_t unit : wide) {
    if (NeedsOwnQuestionMark(unit)) {
      mended = OneQuestionMarkPerCharacterOutsideGbk(wide);
      wide = mended;
      break;
    }
  }
  if (wide.size() > INT_MAX / 2) wide = wide.substr(0, INT_MAX / 2);
  const int length = static_cast<int>(wide.size());
  // No best fit: a character GBK lacks is "?", not a look-alike.
  constexpr DWORD kFlags = WC_NO_BEST_FIT_CHARS;
  const int bytes =
      WideCharToMultiByte(kGbkCodePage, kFlags, wide.data(), length, nullptr, 0, "?", nullptr);
  if (bytes <= 0) return {};
  Text gbk(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(kGbkCodePage, kFlags, wide.data(), length, gbk.data(), bytes, "?", nullptr);
  return gbk;
}

Text Utf16ToGbk(std::u16string_view units) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return WideToGbk(std::wstring_view(reinterpret_cast<const wchar_t*>(units.data()), units.size()));
}

bool GbkCodecWorks() {
  // "拨号" both ways.
  constexpr std::string_view kDial = "\xB2\xA6\xBA\xC5";
  return GbkToWide(kDial) == L"\u62E8\u53F7" && WideToGbk(L"\u62E8\u53F7") == kDial;
}

}  // namespace dialer::win32
