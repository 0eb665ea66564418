/*
 * Builds the list of places to look for the adb program and the arguments that ask it to start a
 * server; both are pure functions of their inputs, leaving the search and the launch to the
 * caller.
 */
#include "core/adb/adb_server_start.h"

namespace dialer::adb {

std::vector<std::filesystem::path> AdbCandidates(const AdbSearchPlaces& places) {
  const bool windows = places.windows;
  const std::filesystem::path name = windows ? "adb.exe" : "adb";
  const char8_t separator = windows ? u8';' : u8':';
  std::vector<std::filesystem::path> candidates;
  const auto add = [&](const std::filesystem::path& folder) {
    if (!folder.empty()) candidates.push_back(folder / name);
  };
  const std::u8string path = places.pathVariable.u8string();
  std::size_t start = 0;
  // Using <= lets a trailing separator produce a final empty entry, which add then skips; with
  // "a::b" the middle entry is empty too.
  while (start <= path.size()) {
    std::size_t end = path.find(separator, start);
    if (end == std::u8string::npos) end = path.size();
    // An empty entry would mean the current folder: not a place to run adb from.
    add(std::filesystem::path(path.substr(start, end - start)));
    start = end + 1;
  }
  add(places.programFolder);
  if (windows) {
    if (!places.localAppData.empty())
      add(places.localAppData / "Android" / "Sdk" / "platform-tools");
  } else if (!places.home.empty()) {
    add(places.home / "Android" / "Sdk" / "platform-tools");
  }
  return candidates;
}

std::vector<std::string> StartServerArguments(std::uint16_t port) {
  // Only a non-default port needs -P.
  if (port == kDefaultServerPort) return {"start-server"};
  return {"-P", std::to_string(port), "start-server"};
}

}  // namespace dialer::adb
