// The Linux program's start: its platform pieces for the one start-up of
// core/program/program_start.h.
#pragma once

#include "core/program/program_start.h"

namespace dialer {

// Returns the exit code of a normal end; a fatal error ends the process
// inside with kExitFatal.
int RunProgram(int argc, char** argv, const ProgramHooks& hooks = {});

}  // namespace dialer
