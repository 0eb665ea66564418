#include "store/log_syncer.h"

namespace dialer {

LogSyncer::LogSyncer(std::filesystem::path log, BackgroundWork& work, JournalDisk& disk)
    : state_(std::make_shared<State>()), work_(work) {
  state_->log = std::move(log);
  state_->disk = &disk;
  // The first commit's sync waits its period like every later one: the log's
  // syncs then come only at their times, never at a worker's whim right
  // after the journal opens.
  state_->lastSync = BackgroundWork::Clock::now();
}

LogSyncer::~LogSyncer() {
  const std::lock_guard lock(state_->files);
  SyncBeside(*state_);
  state_->closed = true;
}

void LogSyncer::Written() {
  BackgroundWork::Clock::duration delay{};
  {
    const std::lock_guard lock(state_->mutex);
    if (state_->posted) return;
    state_->posted = true;
    const auto due = state_->lastSync + state_->disk->LogSyncPeriod();
    const auto now = BackgroundWork::Clock::now();
    if (due > now) delay = due - now;
  }
  work_.Post([state = state_](std::stop_token) { Sync(*state); }, delay);
}

void LogSyncer::WrittenBeside(std::filesystem::path file) {
  const std::lock_guard lock(state_->files);
  state_->beside.push_back(std::move(file));
}

void LogSyncer::SyncBesideNow() {
  const std::lock_guard lock(state_->files);
  SyncBeside(*state_);
}

void LogSyncer::SyncBeside(State& state) {
  for (const std::filesystem::path& file : state.beside) state.disk->Sync(file);
  state.beside.clear();
}

void LogSyncer::Sync(State& state) {
  {
    const std::lock_guard lock(state.mutex);
    state.posted = false;
    state.lastSync = BackgroundWork::Clock::now();
  }
  const std::lock_guard lock(state.files);
  if (state.closed) return;
  SyncBeside(state);
  state.disk->Sync(state.log);
}

}  // namespace dialer
