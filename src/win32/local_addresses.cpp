/*
 * Lists the PC's IPv4 addresses by resolving its own host name and turning each IPv4 result into
 * dotted text.
 */
#include "win32/local_addresses.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

namespace dialer::win32 {

TextList LookUpLocalAddresses() {
  char hostName[256] = {};
  if (gethostname(hostName, sizeof hostName) != 0) return {};
  // Terminated by hand in case the name filled the buffer.
  hostName[sizeof hostName - 1] = '\0';

  addrinfo hints{};
  hints.ai_family = AF_INET;
  // A single socket type keeps the lookup from giving each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(hostName, nullptr, &hints, &found) != 0) return {};

  TextList addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    sockaddr_in address{};
    std::memcpy(&address, entry->ai_addr, sizeof address);
    char dotted[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted) != nullptr)
      addresses.emplace_back(dotted);
  }
  freeaddrinfo(found);
  return addresses;
}

}  // namespace dialer::win32
