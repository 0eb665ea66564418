// The PC's own IPv4 addresses, as its host name resolves.
#pragma once

#include "core/text/text.h"

namespace dialer::win32 {

// Dotted-quad texts in the order of the lookup (the program picks the ones
// it shows); empty when the host name or its lookup fails. Needs Windows
// Sockets started.
TextList LookUpLocalAddresses();

}  // namespace dialer::win32
