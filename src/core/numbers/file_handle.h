// A C stream on a file named by a path, on every platform (through the wide
// name on Windows). The program's files go through these rather than through
// iostreams, whose locale machinery would make up a third of the Windows
// program's size.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace dialer {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Null when the file cannot be opened. `mode` as for fopen ("rb", "wb").
inline FileHandle OpenFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  const std::string narrow(mode);
  const std::wstring wide(narrow.begin(), narrow.end());
  return FileHandle(_wfopen(path.c_str(), wide.c_str()));
#else
  return FileHandle(std::fopen(path.c_str(), mode));
#endif
}

}  // namespace dialer
