// The Windows program's start: its platform pieces for the one start-up of
// core/program/program_start.h.
#pragma once

#include <windows.h>

#include "core/program/program_start.h"

namespace dialer::win32 {

// Returns the exit code of the normal end; the fatal error ends the process
// with kExitFatal and does not return.
int RunProgram(HINSTANCE instance, const ProgramHooks& hooks = {});

}  // namespace dialer::win32
