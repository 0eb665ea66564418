#include "win32/diagnostics.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "win32/gbk_codec.h"

namespace dialer::win32 {

Diagnostics::Diagnostics() {
  wchar_t value[8] = {};
  const DWORD length = GetEnvironmentVariableW(L"BATCH_DIALER_DEBUG", value, 8);
  enabled_ = length == 1 && value[0] == L'1';
}

void Diagnostics::Write(std::string_view line) const {
  if (!enabled_) return;
  std::wstring wide = L"batch-dialer: " + GbkToWide(line) + L"\n";
  OutputDebugStringW(wide.c_str());
  // stderr takes UTF-8, which a terminal or a log file shows as it is.
  const int length = static_cast<int>(wide.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return;
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), bytes, nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

}  // namespace dialer::win32
