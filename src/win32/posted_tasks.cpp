#include "win32/posted_tasks.h"

namespace dialer::win32 {

void PostedTasks::Attach(HWND window, UINT message) {
  message_ = message;
  window_ = window;
}

void PostedTasks::Post(std::function<void()> task) {
  const std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  // One message wakes the window for every task queued before it runs.
  if (tasks_.size() == 1) {
    const HWND window = window_;
    if (window != nullptr) PostMessageW(window, message_, 0, 0);
  }
}

void PostedTasks::RunDue() {
  std::deque<std::function<void()>> due;
  {
    const std::lock_guard lock(mutex_);
    due.swap(tasks_);
  }
  for (auto& task : due) task();
}

}  // namespace dialer::win32
