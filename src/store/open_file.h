// A file opened for writing from scratch as a C stream: through its wide name
// on Windows, whose narrow names cannot hold every path.
#pragma once

#include <cstdio>
#include <filesystem>

#include "core/numbers/file_handle.h"

namespace dialer::store {

inline FileHandle OpenForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
  return FileHandle(_wfopen(path.c_str(), L"wb"));
#else
  return FileHandle(std::fopen(path.c_str(), "wb"));
#endif
}

}  // namespace dialer::store
