// Where the program looks for adb when no adb server answers, and how it asks
// one to start. The front end only starts the program it is given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dialer::adb {

// adb's own server port; BATCH_DIALER_ADB_PORT replaces it for tests.
inline constexpr std::uint16_t kDefaultServerPort = 5037;

struct AdbSearchPlaces {
  // The PATH variable as it is, ';'-separated on Windows and ':' elsewhere.
  std::filesystem::path pathVariable;
  std::filesystem::path programFolder;
  std::filesystem::path home;
  // %LOCALAPPDATA%: where Android's SDK installs on Windows.
  std::filesystem::path localAppData;
  // Windows names the program adb.exe and separates PATH's folders with ';'.
  bool windows = false;
};

struct AdbServerSetup {
  std::uint16_t port = kDefaultServerPort;
  AdbSearchPlaces places;
};

// The paths to try, in order: each folder of PATH, the program's own folder,
// then the SDK's platform-tools under the user's folders. Empty parts are
// left out; a path may name a file that is not there.
std::vector<std::filesystem::path> AdbCandidates(const AdbSearchPlaces& places);

// The arguments of `adb start-server` for that server port.
std::vector<std::string> StartServerArguments(std::uint16_t port);

}  // namespace dialer::adb
