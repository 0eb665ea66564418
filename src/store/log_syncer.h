// Puts a journal's log on the disk at most once a second, on a worker: a
// commit hands its bytes to the system at once (a killed program loses
// nothing it committed), and a power cut loses at most the last second, while
// no event of the program ever waits for the disk.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "core/work/background_work.h"

namespace dialer {

class LogSyncer {
 public:
  static constexpr std::chrono::seconds kPeriod{1};

  LogSyncer(std::filesystem::path log, BackgroundWork& work);
  // Waits for a sync under way; none starts after.
  ~LogSyncer();
  LogSyncer(const LogSyncer&) = delete;
  LogSyncer& operator=(const LogSyncer&) = delete;

  // A commit went into the log.
  void Written();
  // A file the log's next commits refer to (an import's text): synced once,
  // before the log.
  void WrittenBeside(std::filesystem::path file);

 private:
  // Shared with the sync posted last, which may run after the journal is
  // closed (and then does nothing).
  struct State {
    std::filesystem::path log;
    // What is to be synced next, and whether a sync is posted for it.
    std::mutex mutex;
    bool posted = false;
    BackgroundWork::Clock::time_point lastSync;
    std::vector<std::filesystem::path> beside;
    // Held for the whole of a sync, so that closing waits for it.
    std::mutex files;
    bool closed = false;
    int fd = -1;
  };
  static void Sync(State& state);

  std::shared_ptr<State> state_;
  BackgroundWork& work_;
};

}  // namespace dialer
