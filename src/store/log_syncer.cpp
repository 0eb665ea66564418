#include "store/log_syncer.h"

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

void SyncFile(int fd) {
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

LogSyncer::LogSyncer(std::filesystem::path log, BackgroundWork& work)
    : state_(std::make_shared<State>()), work_(work) {
  state_->log = std::move(log);
}

LogSyncer::~LogSyncer() {
  const std::lock_guard lock(state_->files);
  state_->closed = true;
  if (state_->fd >= 0) Close(state_->fd);
  state_->fd = -1;
}

void LogSyncer::Written() {
  BackgroundWork::Clock::duration delay{};
  {
    const std::lock_guard lock(state_->mutex);
    if (state_->posted) return;
    state_->posted = true;
    const auto due = state_->lastSync + kPeriod;
    const auto now = BackgroundWork::Clock::now();
    if (due > now) delay = due - now;
  }
  work_.Post([state = state_](std::stop_token) { Sync(*state); }, delay);
}

void LogSyncer::WrittenBeside(std::filesystem::path file) {
  const std::lock_guard lock(state_->mutex);
  state_->beside.push_back(std::move(file));
}

void LogSyncer::Sync(State& state) {
  std::vector<std::filesystem::path> beside;
  {
    const std::lock_guard lock(state.mutex);
    beside.swap(state.beside);
    state.posted = false;
    state.lastSync = BackgroundWork::Clock::now();
  }
  const std::lock_guard lock(state.files);
  if (state.closed) return;
  for (const std::filesystem::path& file : beside) {
    const int besideFd = OpenForSync(file);
    if (besideFd < 0) continue;
    SyncFile(besideFd);
    Close(besideFd);
  }
  // The log exists from the first commit on and keeps its place while the
  // journal is open.
  if (state.fd < 0) state.fd = OpenForSync(state.log);
  if (state.fd >= 0) SyncFile(state.fd);
}

}  // namespace dialer
