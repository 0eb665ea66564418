// The one start-up both programs run, over a platform that records what it
// is asked: the order of the steps, the seams, the ways a start fails.
#include "core/program/program_start.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text/fixed_texts.h"
#include "unit_support.h"

namespace dialer {
namespace program_start_test {

using test::FatalErrorRaised;

// A fake platform that appends each call's name to steps, so a test can compare the whole sequence
// at once. Its environment map, flags and fields set up and capture what StartProgram sees.
struct RecordingPlatform : ProgramPlatform {
  // A name not in the map gives an empty path, which the start treats as unset.
  std::filesystem::path Environment(const char* name) const override {
    const auto found = environment.find(name);
    return found != environment.end() ? std::filesystem::path(found->second)
                                      : std::filesystem::path();
  }
  bool GbkCodecWorks() override {
    steps.push_back("codec");
    return codecWorks;
  }
  void ShowFatalError(std::optional<int>, const Text& message) override {
    steps.push_back("box " + message);
    // Throwing unwinds StartProgram, so nothing after the box gets recorded.
    throw FatalErrorRaised(std::nullopt, message);
  }
  void MakeProgram(StartSettings settings) override {
    steps.push_back("make");
    made = std::move(settings);
    // The settings are stored before the throw, so a failing make still shows what it was given.
    if (makeFails) throw std::runtime_error("no window");
  }
  void ShowWindow() override { steps.push_back("show"); }
  bool IsListening() const override { return listening; }
  void KeepJournal() override { steps.push_back("journal"); }
  void Post(std::function<void()> work) override {
    steps.push_back("post");
    posted = std::move(work);
  }
  // The posted work runs inside the loop, so anything it records appears after "loop".
  int RunEventLoop() override {
    steps.push_back("loop");
    if (posted) posted();
    return 0;
  }
  void EndProgram() override { steps.push_back("end"); }

  std::map<std::string, std::string> environment;
  bool codecWorks = true;
  bool makeFails = false;
  // A value of false stands for a copy of the program that could not listen.
  bool listening = true;
  std::vector<std::string> steps;
  StartSettings made;
  std::function<void()> posted;
};

TEST(ProgramStartTest, AStartRunsItsStepsInOrderWithTheSeams) {
  RecordingPlatform platform;
  platform.environment = {{"BATCH_DIALER_DATA_DIR", "/tmp/data"}, {"BATCH_DIALER_TICK_MS", "200"}};
  int exitSteps = 0;
  ProgramHooks hooks;
  hooks.port = 0;
  hooks.onExitStep = [&exitSteps] { ++exitSteps; };
  hooks.afterShow = [&platform] { platform.steps.push_back("after show"); };
  // The expected order is: codec check, make, show, journal, post, then the loop, which runs the
  // posted afterShow hook, then end.
  EXPECT_EQ(StartProgram(platform, hooks), kExitNormal);
  EXPECT_EQ(platform.steps, (std::vector<std::string>{"codec", "make", "show", "journal", "post",
                                                      "loop", "after show", "end"}));
  EXPECT_EQ(platform.made.port, 0);
  EXPECT_EQ(platform.made.dataFolder, std::filesystem::path("/tmp/data"));
  EXPECT_EQ(platform.made.tickPeriodMs, 200);
  ASSERT_TRUE(platform.made.onExitStep);
  // The exit-step hook reaches the made program intact, so calling it increments the test's
  // counter.
  platform.made.onExitStep();
  EXPECT_EQ(exitSteps, 1);
}

TEST(ProgramStartTest, WithoutSeamsTheProgramUsesItsOwnPortFolderAndTick) {
  RecordingPlatform platform;
  EXPECT_EQ(StartProgram(platform), kExitNormal);
  EXPECT_EQ(platform.made.port, kLinkPolicy.port);
  EXPECT_TRUE(platform.made.dataFolder.empty());
  // A tick period of 0 means the seam was not set.
  EXPECT_EQ(platform.made.tickPeriodMs, 0);
}

TEST(ProgramStartTest, ACopyThatCannotListenKeepsNoJournal) {
  RecordingPlatform platform;
  platform.listening = false;
  StartProgram(platform);
  EXPECT_EQ(platform.steps, (std::vector<std::string>{"codec", "make", "show", "loop", "end"}));
}

TEST(ProgramStartTest, NoCodecOrNoWindowIsTheFatalWindowLoadError) {
  for (const bool codecWorks : {false, true}) {
    RecordingPlatform platform;
    platform.codecWorks = codecWorks;
    platform.makeFails = true;
    // A codec that fails or a window that cannot be made both end in the window-load error. With a
    // failed codec, make is never tried, so the steps are codec and box; otherwise they are codec,
    // make and box.
    EXPECT_THROW(StartProgram(platform), FatalErrorRaised);
    // The platform's box shows it, and nothing runs after.
    EXPECT_EQ(platform.steps.back(), "box " + Text(texts::kErrorWindowLoad)) << codecWorks;
    EXPECT_EQ(platform.steps.size(), codecWorks ? 3u : 2u);
  }
}

TEST(ProgramStartTest, TheTickAndSeedSeamsTakeOnlyAWholePositiveNumber) {
  // Only plain digits within the int range are taken. Zero, a sign, a leading space, trailing text
  // or overflow all give 0, meaning unset.
  const std::pair<const char*, int> cases[] = {{"250", 250}, {"", 0},   {"0", 0},         {"-5", 0},
                                               {"12x", 0},   {" 7", 0}, {"9999999999", 0}};
  for (const auto& [value, expected] : cases) {
    RecordingPlatform platform;
    platform.environment = {{"BATCH_DIALER_TICK_MS", value}, {"BATCH_DIALER_PACING_SEED", value}};
    // Reads the seams directly with default hooks, without running a start.
    const StartSettings settings = ReadStartSettings(platform, {});
    EXPECT_EQ(settings.tickPeriodMs, expected) << '"' << value << '"';
    EXPECT_EQ(settings.pacingSeed, static_cast<std::uint64_t>(expected)) << '"' << value << '"';
  }
}

TEST(ProgramStartTest, TheBoxIsTheFatalErrorsOnlyWhileTheProgramRuns) {
  RecordingPlatform platform;
  StartProgram(platform);
  // The tests' own handler is back: the platform's box no longer shows.
  EXPECT_THROW(FatalError(std::nullopt, "late"), FatalErrorRaised);
  EXPECT_EQ(platform.steps.back(), "end");
}

}  // namespace program_start_test
}  // namespace dialer
