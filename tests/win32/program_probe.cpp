// program-probe.exe: the Windows program's real start-up with test seams, to
// end it in known ways. "fatal" raises the fatal error with code 1 once the
// window is shown; "close" closes the window. Prints "shown" when the window
// is up and "exit-step" when the exit step runs. The phone link listens on a
// free port, so the probe needs no lock on the program's own.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"
#include "start/win32/run_program.h"
#include "win32/main_window.h"

int main(int argc, char** argv) {
  const bool fatal = argc > 1 && std::strcmp(argv[1], "fatal") == 0;
  dialer::win32::ProgramHooks hooks;
  hooks.port = 0;
  hooks.onExitStep = [] {
    std::puts("exit-step");
    std::fflush(stdout);
  };
  hooks.afterShow = [fatal](dialer::win32::MainWindow& window) {
    std::printf("shown %d\n", IsWindowVisible(window.Handle()) ? 1 : 0);
    std::fflush(stdout);
    if (fatal)
      dialer::FatalError(dialer::kErrorCodeIndexPastEnd, dialer::texts::kErrorIndexPastEnd);
    else
      PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
  };
  return dialer::win32::RunProgram(GetModuleHandleW(nullptr), hooks);
}
