// The five program-wide variables. One object, owned by the window, handed to
// the code that reads or writes them.
#pragma once

#include <cstdint>

#include "core/text/text.h"

namespace dialer {

struct ProgramState {
  Text phoneClient;   // client address of the phone that connected last
  Text statusBefore;  // status label just before the latest report was applied
  Text statusAfter;   // status label just after it
  std::int32_t batchStarted = 0;
  std::int32_t rowCursor = 0;

  // The exit step of a normal end: let go of the three texts.
  void Release() {
    phoneClient.clear();
    phoneClient.shrink_to_fit();
    statusBefore.clear();
    statusBefore.shrink_to_fit();
    statusAfter.clear();
    statusAfter.shrink_to_fit();
  }
};

}  // namespace dialer
