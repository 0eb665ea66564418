// Storm mode: many short connections, one after the other, no calls.
#pragma once

#include "options.h"

namespace phonesim {

// Connects to the PC and closes again options.storm times. Returns the exit
// status: kExitOk when every cycle was made, kExitConnection otherwise.
int RunStorm(const Options& options);

}  // namespace phonesim
