// batch-dialer.exe: the command line is ignored.
#include <windows.h>

#include "start/win32/run_program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  return dialer::win32::RunProgram(instance);
}
