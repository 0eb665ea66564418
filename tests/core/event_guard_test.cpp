// What a handler's exception does at the edge where an event is handed over.
#include "core/program/event_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text/fatal_error.h"
#include "unit_support.h"

namespace dialer {
namespace event_guard_test {

using test::FatalErrorRaised;

// Each case runs a handler through GuardEvent with a sink that gathers its lines. Both kinds of
// allocation failure must raise a fatal error and write no line, while any other exception becomes
// one line and GuardEvent returns.
TEST(EventGuardTest, AFailedAllocationIsFatalAnyOtherExceptionALineForSupport) {
  struct Case {
    const char* name;
    std::function<void()> handler;
    std::optional<std::string> fatal;  // the fatal error's message, if any
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"returns", [] {}, std::nullopt, {}},
      {"other",
       [] { throw std::runtime_error("bad row"); },
       std::nullopt,
       {"unexpected error in a handler: bad row"}},
      {"ours", [] { throw AllocationFailure(4096); }, AllocationFailureMessage(4096), {}},
      {"library's", [] { throw std::bad_alloc(); }, AllocationFailureMessage(0), {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    const auto run = [&] {
      GuardEvent(c.handler, [&lines](std::string_view line) { lines.emplace_back(line); });
    };
    if (c.fatal) {
      try {
        run();
        // Reaching this means GuardEvent returned where the fatal error should have been raised.
        ADD_FAILURE() << c.name << ": no fatal error";
      } catch (const FatalErrorRaised& raised) {
        EXPECT_EQ(raised.message, *c.fatal) << c.name;
      }
    } else {
      run();
    }
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

// A fatal error raised inside the handler comes out of GuardEvent as FatalErrorRaised, not as a
// line for support.
TEST(EventGuardTest, TheFatalErrorRaisedInsideAHandlerPassesThrough) {
  EXPECT_THROW(GuardEvent([] { FatalError(1, "x"); }, [](std::string_view) {}), FatalErrorRaised);
}

}  // namespace event_guard_test
}  // namespace dialer
