// A path as the libraries that take char* want it (SQLite, libxlsxwriter) and
// as the diagnostics show it: UTF-8 on every platform.
#pragma once

#include <filesystem>
#include <string>

namespace dialer::store {

inline std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace dialer::store
