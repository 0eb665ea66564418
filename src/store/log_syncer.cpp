#include "store/log_syncer.h"

#include <chrono>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace dialer {
namespace {

int OpenForSync(const std::filesystem::path& path) {
#ifdef _WIN32
  return ::_wopen(path.c_str(), _O_RDWR | _O_BINARY);
#else
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
}

void Sync(int fd) {
#ifdef _WIN32
  ::_commit(fd);
#else
  ::fdatasync(fd);
#endif
}

void Close(int fd) {
#ifdef _WIN32
  ::_close(fd);
#else
  ::close(fd);
#endif
}

}  // namespace

LogSyncer::LogSyncer(std::filesystem::path log)
    : log_(std::move(log)), thread_([this] { Run(); }) {}

LogSyncer::~LogSyncer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void LogSyncer::WrittenBeside(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  beside_.push_back(std::move(file));
}

void LogSyncer::Run() {
  int fd = -1;
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
    std::vector<std::filesystem::path> beside;
    beside.swap(beside_);
    if (!written_.exchange(false, std::memory_order_acquire) && beside.empty()) continue;
    lock.unlock();
    for (const std::filesystem::path& file : beside) {
      const int besideFd = OpenForSync(file);
      if (besideFd < 0) continue;
      Sync(besideFd);
      Close(besideFd);
    }
    // The log exists from the first commit on and keeps its place while the
    // journal is open.
    if (fd < 0) fd = OpenForSync(log_);
    if (fd >= 0) Sync(fd);
    lock.lock();
  }
  if (fd >= 0) Close(fd);
}

}  // namespace dialer
