// A C stream on a file. The program's files go through these rather than
// through iostreams, whose locale machinery would make up a third of the
// Windows program's size. Only the platform knows how a path names a file
// (a wide name on Windows), so the core never opens one itself: it asks for
// it through a FileOpener (PlatformServices::OpenForReading).
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace dialer {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file for reading ("rb"); null when it cannot be opened.
using FileOpener = std::function<FileHandle(const std::filesystem::path& path)>;

}  // namespace dialer
