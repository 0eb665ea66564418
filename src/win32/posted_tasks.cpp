#include "win32/posted_tasks.h"

namespace dialer::win32 {

void PostedTasks::Attach(HWND window, UINT message, UINT_PTR sweep) {
  {
    const std::lock_guard lock(mutex_);
    window_ = window;
    message_ = message;
    sweep_ = sweep;
  }
  SetTimer(window, sweep, kSweepMs, nullptr);
}

void PostedTasks::Detach() {
  HWND window = nullptr;
  {
    const std::lock_guard lock(mutex_);
    std::swap(window, window_);
  }
  if (window != nullptr) KillTimer(window, sweep_);
}

void PostedTasks::Post(std::function<void()> task) {
  const std::lock_guard lock(mutex_);
  if (window_ == nullptr) return;
  tasks_.push_back(std::move(task));
  if (wakePending_) return;
  // A refused wake leaves no wake pending: the next task asks again, and the
  // sweep runs these meanwhile.
  wakePending_ = wake_(window_, message_);
}

void PostedTasks::RunDue() {
  std::deque<std::function<void()>> due;
  {
    const std::lock_guard lock(mutex_);
    wakePending_ = false;
    due.swap(tasks_);
  }
  for (auto& task : due) task();
}

}  // namespace dialer::win32
