// program-probe.exe: the Windows program's real start-up with test seams, to
// end it in known ways. "fatal" raises the fatal error with code 1 once the
// window is shown; "close" closes the window; "throw" closes it too, but
// first throws an exception from the handler that asks for the close. Prints "shown" when the
// window is up and "exit-step" when the exit step runs. The phone link listens on a free port, so
// the probe needs no lock on the program's own.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"
#include "start/win32/run_program.h"
#include "win32/window_ids.h"

namespace program_probe {

// This process's own main window, whatever else the display shows.
HWND OwnMainWindow() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM result) -> BOOL {
        wchar_t name[64]{};
        GetClassNameW(window, name, 64);
        if (std::wcscmp(name, dialer::win32::kMainWindowClass) != 0) return TRUE;
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace program_probe

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "close";
  dialer::ProgramHooks hooks;
  hooks.adbLink = false;
  hooks.port = 0;
  hooks.onExitStep = [] {
    std::puts("exit-step");
    std::fflush(stdout);
  };
  hooks.afterShow = [mode] {
    const HWND window = program_probe::OwnMainWindow();
    std::printf("shown %d\n", IsWindowVisible(window) ? 1 : 0);
    std::fflush(stdout);
    if (mode == "fatal")
      dialer::FatalError(dialer::kErrorCodeIndexPastEnd, dialer::texts::kErrorIndexPastEnd);
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (mode == "throw") throw std::runtime_error("probe");
  };
  return dialer::win32::RunProgram(GetModuleHandleW(nullptr), hooks);
}
