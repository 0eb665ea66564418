// The system's own UTF-16 to GBK conversion for tests that need real Chinese
// encoded, "?" for what GBK cannot hold: iconv on Linux, code page 936 on
// Windows.
#pragma once

#include <string>
#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace dialer::test {

inline std::string EncodeGbk(std::u16string_view units) {
  std::string gbk;
#if defined(_WIN32)
  if (units.empty()) return gbk;
  const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
  const int count = static_cast<int>(units.size());
  const int size = WideCharToMultiByte(936, 0, wide, count, nullptr, 0, "?", nullptr);
  gbk.resize(static_cast<std::size_t>(size));
  WideCharToMultiByte(936, 0, wide, count, gbk.data(), size, "?", nullptr);
#else
  iconv_t cd = iconv_open("GBK", "UTF-16LE");
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size();
    char in[4] = {static_cast<char>(units[i] & 0xFF), static_cast<char>(units[i] >> 8)};
    std::size_t inLeft = 2;
    if (pair) {
      in[2] = static_cast<char>(units[i + 1] & 0xFF);
      in[3] = static_cast<char>(units[i + 1] >> 8);
      inLeft = 4;
      ++i;
    }
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
      gbk.push_back('?');
    else
      gbk.append(out, sizeof out - outLeft);
  }
  iconv_close(cd);
#endif
  return gbk;
}

}  // namespace dialer::test
