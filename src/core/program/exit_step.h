// The exit step of a normal end, run when the program's composition goes:
// the program's OnExit, then whatever the start-up wants after it. An
// exception unwinding the composition's construction is no normal end, and
// then nothing runs.
#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "core/program/dialer_program.h"

namespace dialer {

class ExitStep {
 public:
  ExitStep(DialerProgram& program, std::function<void()> afterwards)
      : program_(program), afterwards_(std::move(afterwards)) {}
  ExitStep(const ExitStep&) = delete;
  ExitStep& operator=(const ExitStep&) = delete;
  ~ExitStep() {
    if (std::uncaught_exceptions() > exceptionsAtStart_) return;
    program_.Handle(events::Exit{});
    if (afterwards_) afterwards_();
  }

 private:
  DialerProgram& program_;
  std::function<void()> afterwards_;
  int exceptionsAtStart_ = std::uncaught_exceptions();
};

}  // namespace dialer
