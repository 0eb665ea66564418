// The phone link server as both front ends must behave: each platform's test
// binary compiles link_server_contract.cpp and defines MakeLinkServerDriver()
// over its own server. Everything runs on 127.0.0.1 with a free port.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/link_policy.h"
#include "core/text/text.h"

namespace dialer::contract {

struct LinkEvent {
  std::string kind;  // "entered", "data" or "left"
  Text client;
  Text bytes;
};

class LinkServerDriver {
 public:
  virtual ~LinkServerDriver() = default;
  // A server with the policy (its port ignored) listening on a free port;
  // 0 when it cannot.
  virtual std::uint16_t Start(const LinkPolicy& policy) = 0;
  virtual bool Send(std::string_view client, std::string_view bytes) = 0;
  // Handles the server's events until done() holds or a few seconds passed.
  virtual bool RunUntil(const std::function<bool()>& done) = 0;
  // Handles events for about this long.
  virtual void RunFor(int milliseconds) = 0;
  // The keepalive the named connection's socket was given, read back from it.
  virtual KeepAliveTimings AppliedKeepAlive(std::string_view client) = 0;

  std::vector<LinkEvent> events;
};

std::unique_ptr<LinkServerDriver> MakeLinkServerDriver();

}  // namespace dialer::contract
