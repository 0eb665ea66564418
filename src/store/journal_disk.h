// How the journal's own files reach the disk: the import texts it writes
// beside the database, the syncs of those and of SQLite's log, and how often
// the log is synced. The program uses the system's; a test puts its own in
// place to cut the power at any sync.
#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

namespace dialer {

class JournalDisk {
 public:
  virtual ~JournalDisk() = default;

  // Writes the bytes into a new file (or over an old one) readable by the
  // user alone; nothing of it is on the disk before a Sync. False when not
  // all of them could be written.
  virtual bool WriteNew(const std::filesystem::path& path, std::string_view bytes) = 0;
  // Puts what was written to the file on the disk. False when it cannot.
  virtual bool Sync(const std::filesystem::path& path) = 0;
  // The log is synced at most this often, off the event thread.
  virtual std::chrono::milliseconds LogSyncPeriod() const { return std::chrono::seconds(1); }
};

// The system's files and syncs.
JournalDisk& SystemJournalDisk();

}  // namespace dialer
