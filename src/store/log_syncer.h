// Puts a journal's log on the disk at most once a second, on a thread of its
// own: a commit hands its bytes to the system at once (a killed program loses
// nothing it committed), and a power cut loses at most the last second, while
// no event of the program ever waits for the disk.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace dialer {

class LogSyncer {
 public:
  explicit LogSyncer(std::filesystem::path log);
  ~LogSyncer();
  LogSyncer(const LogSyncer&) = delete;
  LogSyncer& operator=(const LogSyncer&) = delete;

  // A commit went into the log.
  void Written() { written_.store(true, std::memory_order_release); }
  // A file the log's next commits refer to (an import's text): synced once,
  // before the log.
  void WrittenBeside(std::filesystem::path file);

 private:
  void Run();

  std::filesystem::path log_;
  std::atomic<bool> written_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<std::filesystem::path> beside_;
  std::thread thread_;
};

}  // namespace dialer
