// The life of the program: start-up, the message loop, the two ways to end.
#pragma once

#include <QtGlobal>
#include <functional>

#include "core/link/link_policy.h"

namespace dialer {

class MainWindow;

// Seams for the tests that run the real start-up; the program uses none.
struct ProgramHooks {
  // The phone link port; 0 takes any free one.
  quint16 port = kLinkPolicy.port;
  // Runs once the window is shown, inside the message loop.
  std::function<void(MainWindow&)> afterShow;
  // Runs at the end of the exit step.
  std::function<void()> onExitStep;
};

// Returns the exit code of a normal end (0); a fatal error ends the process
// inside with -1.
int RunProgram(int argc, char** argv, const ProgramHooks& hooks = {});

}  // namespace dialer
