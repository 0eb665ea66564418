// The PC's own IPv4 addresses, worked out anew at every call.
#pragma once

#include "core/text/text.h"

namespace dialer {

// Dotted-quad IPv4 addresses of the network interfaces that are up and running,
// in the order the system lists them; the program leaves out loopback and
// keeps the first ten. The host name is no help on Linux, where it usually
// resolves to 127.0.1.1 only.
TextList LocalAddressList();

}  // namespace dialer
