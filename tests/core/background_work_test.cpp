// The one place where work leaves the event thread: tasks run on workers,
// results come back only through RunOnEventThread, and the end stops and
// joins every worker.
#include "core/work/background_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "common/fake_front_end.h"

namespace dialer {
namespace background_work_test {

using namespace std::chrono_literals;

// A gate a task waits at until the test opens it, or until its stop. It
// looks for the stop between short waits, as the real writers do between
// rows: under wine a stop callback that wakes a condition wait now and then
// never lets the stopping thread's join return.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool reached = false;

  bool WaitOpen(std::stop_token stop) {
    std::unique_lock lock(mutex);
    reached = true;
    changed.notify_all();
    while (!open) {
      if (stop.stop_requested()) return false;
      changed.wait_for(lock, 1ms);
    }
    return true;
  }
  void WaitReached() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return reached; });
  }
  void Open() {
    const std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

TEST(BackgroundWork, AResultComesBackOnlyThroughTheEventThread) {
  test::FakeFrontEnd front;
  BackgroundWork work(front);
  const std::thread::id eventThread = std::this_thread::get_id();
  std::thread::id workedOn;
  std::thread::id doneOn;
  int result = 0;
  work.PostThen(
      [&workedOn](std::stop_token) {
        workedOn = std::this_thread::get_id();
        return 42;
      },
      [&doneOn, &result](WorkOutcome<int> outcome) {
        doneOn = std::this_thread::get_id();
        result = outcome.result.value_or(-1);
      });
  ASSERT_TRUE(front.RunPostedTask());
  EXPECT_EQ(result, 42);
  EXPECT_NE(workedOn, eventThread);
  EXPECT_EQ(doneOn, eventThread);

  // Work that throws still comes back, with why: whatever waits on it is freed.
  std::string why;
  work.PostThen([](std::stop_token) -> int { throw std::runtime_error("disk"); },
                [&why](WorkOutcome<int> outcome) {
                  EXPECT_FALSE(outcome.result);
                  why = outcome.error;
                });
  ASSERT_TRUE(front.RunPostedTask());
  EXPECT_EQ(why, "disk");
}

TEST(BackgroundWork, NoTaskWaitsBehindALongOneAndADelayedOneWaitsItsTurn) {
  test::FakeFrontEnd front;
  Gate longTask;  // before the work, which uses it to its end
  BackgroundWork work(front);
  work.Post([&longTask](std::stop_token stop) { longTask.WaitOpen(stop); });
  longTask.WaitReached();
  std::atomic<bool> delayedRan{false};
  work.Post([&delayedRan](std::stop_token) { delayedRan = true; }, 1h);
  // A short task posted after both runs while the long one holds a worker
  // and the delayed one is not due.
  work.PostThen([](std::stop_token) { return 1; }, [](WorkOutcome<int>) {});
  ASSERT_TRUE(front.RunPostedTask());
  EXPECT_FALSE(delayedRan);
  EXPECT_EQ(work.Workers(), 3u);
  longTask.Open();
}

TEST(BackgroundWork, TheEndStopsWhatRunsDropsWhatWaitsAndHandsNothingBack) {
  test::FakeFrontEnd front;
  std::atomic<bool> stopSeen{false};
  std::atomic<bool> delayedRan{false};
  {
    Gate gate;
    BackgroundWork work(front);
    work.PostThen(
        [&gate, &stopSeen](std::stop_token stop) {
          stopSeen = !gate.WaitOpen(stop);
          return 0;
        },
        [](WorkOutcome<int>) { ADD_FAILURE() << "handed back after the end"; });
    work.Post([&delayedRan](std::stop_token) { delayedRan = true; }, 1h);
    gate.WaitReached();
  }
  EXPECT_TRUE(stopSeen);
  EXPECT_FALSE(delayedRan);
  EXPECT_FALSE(front.RunPostedTask(0s));
}

TEST(BackgroundWork, AResultArrivingAfterTheEndDoesNothing) {
  test::FakeFrontEnd front;
  auto work = std::make_unique<BackgroundWork>(front);
  work->PostThen([](std::stop_token) { return 1; },
                 [](WorkOutcome<int>) { ADD_FAILURE() << "ran after the end"; });
  // Handed over to the event thread, but not run before the end.
  ASSERT_TRUE(front.WaitForPostedTask());
  work.reset();
  EXPECT_TRUE(front.RunPostedTask(0s));
}

TEST(BackgroundWork, AlongsideRunsBothAtOnceAndThrowsWhatEitherThrew) {
  test::FakeFrontEnd front;
  // Each waits for the other: only two threads at once get through.
  Gate asideGate;
  Gate hereGate;
  BackgroundWork work(front);
  std::thread::id asideOn;
  work.RunAlongside(
      [&] {
        asideOn = std::this_thread::get_id();
        hereGate.Open();
        asideGate.WaitOpen({});
      },
      [&] {
        asideGate.Open();
        hereGate.WaitOpen({});
      });
  EXPECT_NE(asideOn, std::this_thread::get_id());

  EXPECT_THROW(work.RunAlongside([] { throw std::length_error("aside"); }, [] {}),
               std::length_error);
  // The worker is still at its gate when the caller throws.
  Gate thrown;
  std::atomic<bool> asideFinished{false};
  EXPECT_THROW(work.RunAlongside(
                   [&asideFinished, &thrown] {
                     thrown.WaitOpen({});
                     asideFinished = true;
                   },
                   [&thrown] {
                     thrown.Open();
                     throw std::out_of_range("here");
                   }),
               std::out_of_range);
  // Not thrown before the worker let go of the caller's things.
  EXPECT_TRUE(asideFinished);
}

}  // namespace background_work_test
}  // namespace dialer
