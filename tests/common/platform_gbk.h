// The system's own GBK table for tests that need real Chinese decoded:
// iconv on Linux, code page 936 on Windows. A pair either table leaves
// undefined becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace dialer::test {

inline std::u16string DecodeGbkPairs(std::string_view pairs) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    char16_t unit = u'\uFFFD';
#if defined(_WIN32)
    wchar_t wide = 0;
    if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, pairs.data() + i, 2, &wide, 1) == 1)
      unit = static_cast<char16_t>(wide);
#else
    iconv_t cd = iconv_open("UTF-16LE", "GBK");
    char in[2] = {pairs[i], pairs[i + 1]};
    unsigned char out[4] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 2, outLeft = 4;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
        outLeft == 2)
      unit = static_cast<char16_t>(out[0] | (out[1] << 8));
    iconv_close(cd);
#endif
    units.push_back(unit);
  }
  return units;
}

}  // namespace dialer::test
