// Start-up and end of the Windows program: the platform's services, the
// program and its window, the message loop, and the two ways it ends.
#pragma once

#include <windows.h>

#include <functional>

#include "core/link/link_policy.h"
#include "win32/window_ids.h"

namespace dialer::win32 {

class MainWindow;

// Seams for tests that start the program inside their own process.
struct ProgramHooks {
  unsigned short port = kLinkPolicy.port;
  // Runs once the window is shown, from the message loop.
  std::function<void(MainWindow&)> afterShow;
  // Runs at the normal end, after the exit step.
  std::function<void()> onExitStep;
};

// Returns the exit code of the normal end; the fatal error ends the process
// with kExitFatal and does not return.
int RunProgram(HINSTANCE instance, const ProgramHooks& hooks = {});

}  // namespace dialer::win32
