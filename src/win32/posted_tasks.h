// Work handed to the window's thread from any thread (an export's worker
// telling how it went): queued, and run between the window's messages.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace dialer::win32 {

class PostedTasks {
 public:
  // The window that wakes for the tasks with `message`; null once it is gone:
  // tasks queued from then on never run.
  void Attach(HWND window, UINT message);
  void Detach() { window_ = nullptr; }

  // From any thread.
  void Post(std::function<void()> task);
  // On the window's thread, when its message comes.
  void RunDue();

 private:
  std::atomic<HWND> window_{nullptr};
  UINT message_ = 0;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace dialer::win32
