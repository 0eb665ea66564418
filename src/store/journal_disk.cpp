/*
 * Provides the system's JournalDisk. WriteNew delegates to the private-file writer. Sync reopens
 * the file and flushes it to the disk, and on POSIX it also syncs the folder. SystemJournalDisk
 * returns one function-local static instance, built on the first call.
 */
#include "store/journal_disk.h"

#include "store/journal_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace dialer {
namespace {

class SystemDisk final : public JournalDisk {
 public:
  bool WriteNew(const std::filesystem::path& path, std::string_view bytes) override {
    return journal_files::WritePrivateFile(path, bytes);
  }

  bool Sync(const std::filesystem::path& path) override {
#ifdef _WIN32
    // _commit needs a descriptor open for writing, so the file is opened read-write although
    // nothing is written.
    const int fd = ::_wopen(path.c_str(), _O_RDWR | _O_BINARY);
    if (fd < 0) return false;
    const bool synced = ::_commit(fd) == 0;
    ::_close(fd);
    return synced;
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    // A new file's name is in its folder, which is synced on its own.
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      // The folder's fsync is evaluated before `synced`, so the folder is synced even when the
      // file's sync failed, and either failure makes the result false.
      synced = ::fsync(folder) == 0 && synced;
      ::close(folder);
    }
    return synced;
#endif
  }
};

}  // namespace

JournalDisk& SystemJournalDisk() {
  static SystemDisk disk;
  return disk;
}

}  // namespace dialer
