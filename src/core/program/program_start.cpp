#include "core/program/program_start.h"

#include <exception>
#include <string>
#include <utility>

#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

// A whole positive decimal number, or 0: a stray value leaves the default.
int PositiveNumber(const std::filesystem::path& value) {
  const std::u8string digits = value.u8string();
  if (digits.empty() || digits.size() > 9) return 0;
  int number = 0;
  for (const char8_t digit : digits) {
    if (digit < u8'0' || digit > u8'9') return 0;
    number = number * 10 + (digit - u8'0');
  }
  return number;
}

// The platform's box is the fatal error's only while the program runs.
class FatalBoxInstalled {
 public:
  explicit FatalBoxInstalled(ProgramPlatform& platform)
      : before_(SetFatalErrorHandler([&platform](std::optional<int> code, const Text& message) {
          platform.ShowFatalError(code, message);
        })) {}
  ~FatalBoxInstalled() { SetFatalErrorHandler(std::move(before_)); }
  FatalBoxInstalled(const FatalBoxInstalled&) = delete;
  FatalBoxInstalled& operator=(const FatalBoxInstalled&) = delete;

 private:
  FatalErrorHandler before_;
};

}  // namespace

StartSettings ReadStartSettings(const ProgramPlatform& platform, const ProgramHooks& hooks) {
  StartSettings settings;
  settings.port = hooks.port;
  settings.onExitStep = hooks.onExitStep;
  settings.adbLink = hooks.adbLink;
  // Tests and probes keep the program's files out of the user's own.
  settings.dataFolder = platform.Environment("BATCH_DIALER_DATA_DIR");
  // Walks tick faster, so that "nothing more is dialled" takes a few short
  // ticks to see.
  settings.tickPeriodMs = PositiveNumber(platform.Environment("BATCH_DIALER_TICK_MS"));
  // A walk that checks the pauses differ must not fail on the odd run that
  // draws them all alike.
  settings.pacingSeed =
      static_cast<std::uint64_t>(PositiveNumber(platform.Environment("BATCH_DIALER_PACING_SEED")));
  // Walks run a private adb server of their own, or none ("off": walks of
  // the TCP link, which must not leave an adb server behind).
  const std::filesystem::path adbPortText = platform.Environment("BATCH_DIALER_ADB_PORT");
  if (adbPortText == "off") settings.adbLink = false;
  const int adbPort = PositiveNumber(adbPortText);
  if (adbPort > 0 && adbPort <= 65535) settings.adb.port = static_cast<std::uint16_t>(adbPort);
  settings.adb.places.pathVariable = platform.Environment("PATH");
  settings.adb.places.home = platform.Environment("HOME");
  settings.adb.places.localAppData = platform.Environment("LOCALAPPDATA");
  return settings;
}

int StartProgram(ProgramPlatform& platform, const ProgramHooks& hooks) {
  const FatalBoxInstalled fatalBox(platform);
  if (!platform.GbkCodecWorks()) FatalError(std::nullopt, texts::kErrorWindowLoad);
  try {
    platform.MakeProgram(ReadStartSettings(platform, hooks));
  } catch (const std::exception&) {
    FatalError(std::nullopt, texts::kErrorWindowLoad);
  }
  platform.ShowWindow();
  // A second copy, which cannot listen, neither offers nor touches the
  // journals of the copy that runs.
  if (platform.IsListening()) platform.KeepJournal();
  if (hooks.afterShow) platform.Post(hooks.afterShow);
  const int code = platform.RunEventLoop();
  // The normal end: the window and its connections go (without ClientLeft),
  // then the exit step runs.
  platform.EndProgram();
  return code;
}

}  // namespace dialer
