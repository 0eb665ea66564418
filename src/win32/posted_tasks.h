// Work handed to the window's thread from any thread (an export's worker
// telling how it went): queued, and run between the window's messages.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace dialer::win32 {

class PostedTasks {
 public:
  // How the window is woken: PostMessageW, which the system may refuse (a
  // full queue). Tests refuse on purpose.
  using Wake = std::function<bool(HWND window, UINT message)>;

  PostedTasks() : PostedTasks(PostWake) {}
  explicit PostedTasks(Wake wake) : wake_(std::move(wake)) {}

  // On the window's thread. The window wakes for the tasks with `message`,
  // and its timer `sweep` runs whatever a lost wake left waiting.
  void Attach(HWND window, UINT message, UINT_PTR sweep);
  // The window is going: tasks queued from then on never run.
  void Detach();

  // From any thread.
  void Post(std::function<void()> task);
  // On the window's thread, when its message or its sweep comes.
  void RunDue();

  // How often the sweep looks for tasks that no wake announced.
  static constexpr UINT kSweepMs = 250;

 private:
  static bool PostWake(HWND window, UINT message) {
    return PostMessageW(window, message, 0, 0) != FALSE;
  }

  Wake wake_;
  std::mutex mutex_;
  HWND window_ = nullptr;
  UINT message_ = 0;
  UINT_PTR sweep_ = 0;
  // A wake is on its way: the tasks queued meanwhile run with it. Cleared
  // when it comes, or at once when the system refused it, so that the next
  // task asks again.
  bool wakePending_ = false;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace dialer::win32
