// What every start of the program does, on either platform: the test seams
// read once, the GBK check, the program made or the fatal error, the journal
// kept only by the copy that listens, the event loop and the exit codes. Each
// platform's main supplies only its own pieces, through ProgramPlatform.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/adb/adb_server_start.h"
#include "core/link/link_policy.h"
#include "core/text/text.h"

namespace dialer {

// The exit code after the window was closed (the fatal error's is kExitFatal).
inline constexpr int kExitNormal = 0;

// Seams for the tests that run the real start-up; the program uses none.
struct ProgramHooks {
  // The phone link port; 0 takes any free one.
  std::uint16_t port = kLinkPolicy.port;
  // Runs once the window is shown, as an event of its own inside the loop.
  std::function<void()> afterShow;
  // Runs at the end of the exit step.
  std::function<void()> onExitStep;
  // Off for probes of the TCP link alone: no adb server is looked for or
  // started.
  bool adbLink = true;
};

// What the program is made with.
struct StartSettings {
  std::uint16_t port = kLinkPolicy.port;
  // Empty: the user's own data folder.
  std::filesystem::path dataFolder;
  // 0: the batch's own tick period.
  int tickPeriodMs = 0;
  // 0: the pauses are drawn from a seed the system gives.
  std::uint64_t pacingSeed = 0;
  // The adb server's port (BATCH_DIALER_ADB_PORT) and where adb is looked
  // for; the front end adds its own folder.
  adb::AdbServerSetup adb;
  bool adbLink = true;
  std::function<void()> onExitStep;
};

// The pieces of one platform, in the order a start asks for them.
class ProgramPlatform {
 public:
  virtual ~ProgramPlatform() = default;

  // An environment variable's value, empty when it is not set: a path, so
  // that a folder's name keeps every character it has.
  virtual std::filesystem::path Environment(const char* name) const = 0;
  // Whether texts convert to and from GBK here; says why not for support.
  virtual bool GbkCodecWorks() = 0;
  // The fatal error's box; the process ends once it returns.
  virtual void ShowFatalError(std::optional<int> code, const Text& message) = 0;
  // Builds the program and its window, not shown yet. Throws when it cannot.
  virtual void MakeProgram(StartSettings settings) = 0;
  // Runs the created handler where the platform has not, and shows the window.
  virtual void ShowWindow() = 0;
  virtual bool IsListening() const = 0;
  // Offers an earlier session's unfinished list and keeps a journal.
  virtual void KeepJournal() = 0;
  // Runs `work` as an event of its own once the loop runs.
  virtual void Post(std::function<void()> work) = 0;
  // Runs the event loop to the normal end; returns its exit code.
  virtual int RunEventLoop() = 0;
  // The program goes, window first; its exit step runs.
  virtual void EndProgram() = 0;
};

// The test seams: the hooks' port and exit step, BATCH_DIALER_DATA_DIR,
// BATCH_DIALER_TICK_MS, BATCH_DIALER_PACING_SEED and BATCH_DIALER_ADB_PORT
// from the environment; and
// the places adb is looked for.
StartSettings ReadStartSettings(const ProgramPlatform& platform, const ProgramHooks& hooks);

// Starts the program and runs it to its normal end, whose exit code it
// returns; the fatal error ends the process inside with kExitFatal.
int StartProgram(ProgramPlatform& platform, const ProgramHooks& hooks = {});

}  // namespace dialer
