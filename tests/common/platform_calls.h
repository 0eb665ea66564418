// The platform calls a front end makes for the program, as the tests' fakes
// make them: opening a file by its path and the PC's local time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "core/numbers/file_handle.h"

namespace dialer::test {

inline FileHandle OpenForReading(const std::filesystem::path& path) {
#if defined(_WIN32)
  return FileHandle(_wfopen(path.c_str(), L"rb"));
#else
  return FileHandle(std::fopen(path.c_str(), "rb"));
#endif
}

inline FileHandle OpenForAppending(const std::filesystem::path& path) {
#if defined(_WIN32)
  return FileHandle(_wfopen(path.c_str(), L"ab"));
#else
  return FileHandle(std::fopen(path.c_str(), "ab"));
#endif
}

inline std::optional<std::tm> LocalTime(std::int64_t secondsSince1970) {
  const auto when = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
#if defined(_WIN32)
  if (localtime_s(&local, &when) != 0) return std::nullopt;
#else
  if (localtime_r(&when, &local) == nullptr) return std::nullopt;
#endif
  return local;
}

}  // namespace dialer::test
