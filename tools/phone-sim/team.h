// Team mode: several phones in one process, each from its own address.
#pragma once

#include "options.h"

namespace phonesim {

// Plays options.phones phones at once until every one of them has ended.
// Returns the exit status: kExitConnection when any phone could not
// connect, else kExitOk.
int RunTeam(const Options& options);

}  // namespace phonesim
