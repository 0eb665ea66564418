// Puts a journal's log on the disk at most once a second, on a worker: a
// commit hands its bytes to the system at once (a killed program loses
// nothing it committed), and a power cut loses at most the last second, while
// no event of the program ever waits for the disk.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "core/work/background_work.h"
#include "store/journal_disk.h"

namespace dialer {

class LogSyncer {
 public:
  LogSyncer(std::filesystem::path log, BackgroundWork& work, JournalDisk& disk);
  // Waits for a sync under way and syncs the files beside that are not yet:
  // closing the database next puts its log on the disk. No sync starts after.
  ~LogSyncer();
  LogSyncer(const LogSyncer&) = delete;
  LogSyncer& operator=(const LogSyncer&) = delete;

  // A commit went into the log.
  void Written();
  // A file the log's next commits refer to (an import's text): on the disk
  // before any of the log that names it. Waits for a sync under way, which
  // could otherwise put such a commit on the disk without the file.
  void WrittenBeside(std::filesystem::path file);
  // The files beside, on the disk now: SQLite is about to sync the log itself
  // (a checkpoint).
  void SyncBesideNow();

 private:
  // Shared with the sync posted last, which may run after the journal is
  // closed (and then does nothing).
  struct State {
    std::filesystem::path log;
    JournalDisk* disk = nullptr;
    // Whether a sync is posted, and when the last one began.
    std::mutex mutex;
    bool posted = false;
    BackgroundWork::Clock::time_point lastSync;
    // Held for the whole of a sync, and while a file beside is added, so
    // that no commit naming a file goes into a log sync before that file.
    std::mutex files;
    std::vector<std::filesystem::path> beside;
    bool closed = false;
  };
  static void Sync(State& state);
  // With `files` held.
  static void SyncBeside(State& state);

  std::shared_ptr<State> state_;
  BackgroundWork& work_;
};

}  // namespace dialer
