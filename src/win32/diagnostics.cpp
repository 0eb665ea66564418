/*
 * Writes support lines, prefixed and ended with a newline, to the debugger and to stderr, but only
 * when the environment switch read once at construction is on.
 */
#include "win32/diagnostics.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace dialer::win32 {

Diagnostics::Diagnostics() {
  wchar_t value[8] = {};
  const DWORD length = GetEnvironmentVariableW(L"BATCH_DIALER_DEBUG", value, 8);
  // Only the exact value 1 turns it on: 10 has length 2, and a value too long for the buffer
  // returns its needed size, not 1.
  enabled_ = length == 1 && value[0] == L'1';
}

void Diagnostics::Write(std::string_view line) const {
  if (!enabled_) return;
  const std::string utf8 = "batch-dialer: " + std::string(line) + "\n";
  const int length = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (units > 0) {
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units);
    OutputDebugStringW(wide.c_str());
  }
  // stderr takes the UTF-8 as it is, which a terminal or a log file shows.
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

}  // namespace dialer::win32
