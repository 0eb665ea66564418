// Tasks posted to the window's thread from workers run, however the system
// treats the wakes: a lost or refused wake must not hold up every task after it.
#include "win32/posted_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace dialer::win32 {
namespace posted_tasks_test {

constexpr UINT kTasksMessage = WM_APP + 1;
constexpr UINT_PTR kSweep = 7;

LRESULT CALLBACK TaskWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* tasks = reinterpret_cast<PostedTasks*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (tasks != nullptr &&
      (message == kTasksMessage || (message == WM_TIMER && wParam == kSweep))) {
    tasks->RunDue();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A hidden window of its own that runs the tasks as the main window does.
struct TaskWindow {
  HWND window = nullptr;
  explicit TaskWindow(PostedTasks& tasks) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TaskWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PostedTasksTest";
    RegisterClassW(&windowClass);
    window = CreateWindowW(L"PostedTasksTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&tasks));
    tasks.Attach(window, kTasksMessage, kSweep);
  }
  ~TaskWindow() { DestroyWindow(window); }
  // Runs the window's messages until `done`, for at most ten seconds.
  template <typename Done>
  bool PumpUntil(Done done) {
    const ULONGLONG end = GetTickCount64() + 10000;
    while (!done() && GetTickCount64() < end) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    return done();
  }
};

struct Case {
  const char* name;
  bool (*wake)(int attempt);  // whether the system takes the attempt'th wake
};

TEST(PostedTasks, EveryTaskRunsWhateverBecomesOfTheWakes) {
  const Case cases[] = {
      {"every wake taken", [](int) { return true; }},
      {"every wake refused", [](int) { return false; }},
      {"the first wake lost", [](int attempt) { return attempt > 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> attempts{0};
    PostedTasks tasks([&attempts, &c](HWND window, UINT message) {
      return c.wake(attempts++) && PostMessageW(window, message, 0, 0) != FALSE;
    });
    TaskWindow window(tasks);
    std::atomic<int> ran{0};
    const DWORD eventThread = GetCurrentThreadId();
    std::atomic<bool> offThread{false};
    std::thread worker([&] {
      for (int i = 0; i < 100; ++i)
        tasks.Post([&] {
          if (GetCurrentThreadId() != eventThread) offThread = true;
          ++ran;
        });
    });
    worker.join();
    EXPECT_TRUE(window.PumpUntil([&] { return ran == 100; })) << ran << " of 100 ran";
    EXPECT_FALSE(offThread);
    tasks.Detach();
  }
}

}  // namespace posted_tasks_test
}  // namespace dialer::win32
