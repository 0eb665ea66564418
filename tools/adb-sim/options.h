// adb-sim's command line.
#pragma once

#include <string>

#include "sim_phone.h"

namespace adbsim {

inline constexpr int kExitOk = 0;
inline constexpr int kExitNetwork = 1;
inline constexpr int kExitUsage = 2;

struct Options {
  int port = 0;  // 0: any free port, printed on the first line
  std::string model = "SimPhone";
  std::string logPath;  // also write the log here
  PhoneOptions phone;
};

// Exits with kExitUsage on a bad command line, and with kExitOk after --help.
Options ParseOptions(int argc, char** argv);

}  // namespace adbsim
