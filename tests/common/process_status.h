// A field of /proc/self/status in KiB (VmRSS, VmHWM), for the memory figures
// of the tests and benchmarks; 0 where there is no such file.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

inline long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return 0;
}
