/*
 * Makes the data folder and opens files in it for writing. On Windows these are plain library
 * calls; elsewhere chmod sets the folder to 0700 and each regular file directly in it to 0600, and
 * a file is opened with open() flags chosen from PrivateOpen, forced to 0600 by fchmod, then
 * wrapped in a C stream.
 */
#include "store/private_files.h"

#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dialer::store {

namespace fs = std::filesystem;

#ifdef _WIN32

bool MakePrivateFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  return !error && fs::is_directory(folder, error);
}

std::FILE* OpenPrivateFile(const fs::path& path, PrivateOpen how) {
  if (how == PrivateOpen::kCreateNew) {
    std::error_code error;
    // An error while looking for the file refuses the open just as an existing file does.
    if (fs::exists(path, error) || error) return nullptr;
  }
  return _wfopen(path.c_str(), how == PrivateOpen::kAppend ? L"ab" : L"wb");
}

#else

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

}  // namespace

bool MakePrivateFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder, error)) return false;
  // chmod, not the mode given to mkdir: the umask only takes bits away, and
  // an existing folder keeps whatever it had.
  if (::chmod(folder.c_str(), kFolderMode) != 0) return false;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::error_code ignored;
    // Links are skipped, since chmod would follow them to a file outside the folder.
    if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored))
      ::chmod(entry.path().c_str(), kFileMode);
  }
  return true;
}

std::FILE* OpenPrivateFile(const fs::path& path, PrivateOpen how) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  if (how == PrivateOpen::kAppend) flags |= O_APPEND;
  if (how == PrivateOpen::kReplace) flags |= O_TRUNC;
  if (how == PrivateOpen::kCreateNew) flags |= O_EXCL;
  const int fd = ::open(path.c_str(), flags, kFileMode);
  if (fd < 0) return nullptr;
  std::FILE* file = nullptr;
  // fchmod narrows an existing file that the mode given to open left untouched; when fchmod or
  // fdopen fails, the descriptor is closed and null is returned.
  if (::fchmod(fd, kFileMode) == 0) file = ::fdopen(fd, how == PrivateOpen::kAppend ? "ab" : "wb");
  if (file == nullptr) ::close(fd);
  return file;
}

#endif

}  // namespace dialer::store
