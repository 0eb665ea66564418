// The PC's own IPv4 addresses, worked out anew at every call.
#pragma once

#include "core/text/text.h"

namespace dialer {

// Dotted-quad IPv4 addresses of the network interfaces that are up and running,
// loopback left out, in the order the system lists them. The host name is no
// help on Linux, where it usually resolves to 127.0.1.1, an address no phone
// can reach.
TextList LocalAddressList();

}  // namespace dialer
