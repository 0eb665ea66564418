// A power cut, simulated: SQLite's default file system with every write held
// back from the "disk" until the file is synced, and the journal's own files
// (its import texts, the syncs of its log) through the same disk. At a chosen
// sync point the power goes: what was not synced is lost (or, torn, the last
// sector written partly kept), and every later call fails.
//
// Writes go through to the real files at once, so that everything the program
// reads back while it runs is as without the cut; beside them the disk's image
// of each file is what its last sync held. The cut takes the images as the
// folder's contents, which PutDiskInPlace writes once the program is gone.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "store/journal_disk.h"

struct sqlite3_vfs;

namespace dialer::test {

class PowerCut final : public JournalDisk {
 public:
  enum class Loss { Unsynced, TornSector };

  // Becomes SQLite's default file system for the files of `folder` (one
  // folder, files known by name), until its end.
  PowerCut(std::filesystem::path folder, std::chrono::milliseconds logSyncPeriod);
  ~PowerCut() override;
  PowerCut(const PowerCut&) = delete;
  PowerCut& operator=(const PowerCut&) = delete;

  // The power goes at sync point `at` (counting from 1) instead of that sync.
  void CutAt(int at, Loss loss);
  int SyncPoints() const;
  // Syncs of SQLite's logs that happened: every commit before is on the disk.
  int LogSyncs() const;
  bool IsCut() const;
  // Every file written is on the disk (or the power is gone). False when that
  // does not come within the limit.
  bool WaitUntilSynced(std::chrono::seconds limit);
  bool AllSynced() const;
  // After the cut and the program's end: the folder as the disk held it.
  void PutDiskInPlace() const;

  bool WriteNew(const std::filesystem::path& path, std::string_view bytes) override;
  bool Sync(const std::filesystem::path& path) override;
  std::chrono::milliseconds LogSyncPeriod() const override { return period_; }

  // For the file system's calls.
  struct Write {
    std::int64_t offset = 0;
    std::int64_t size = 0;
    std::uint64_t order = 0;
  };
  bool Wrote(const std::string& name, std::int64_t offset, std::int64_t size);
  // False at the cut, and after: the sync did not happen.
  bool Synced(const std::string& name, std::string contents);
  void Opened(const std::string& name, std::string contents);
  void Deleted(const std::string& name);

 private:
  void CutNow();

  std::filesystem::path folder_;
  std::chrono::milliseconds period_;
  sqlite3_vfs* before_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable synced_;
  int syncPoints_ = 0;
  int logSyncs_ = 0;
  int cutAt_ = 0;
  Loss loss_ = Loss::Unsynced;
  bool cut_ = false;
  std::uint64_t writes_ = 0;
  // What each file held at its last sync, and its latest write since.
  std::map<std::string, std::string> images_;
  std::map<std::string, Write> unsynced_;
  std::map<std::string, std::string> disk_;
};

}  // namespace dialer::test
