// Where work leaves the event thread: an export's file, the journal's log
// reaching the disk, the second half of a large import or read. The
// composition root owns the one instance and its end stops and joins every
// worker. Results come back only through the front end's RunOnEventThread, so
// no other thread calls the front end or the program.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/program/front_end.h"

namespace dialer {

// What a piece of work handed back: its result, or why it threw.
template <typename Result>
struct WorkOutcome {
  std::optional<Result> result;
  std::string error;  // what the exception said; empty when there is a result
};

class BackgroundWork {
 public:
  using Task = std::function<void(std::stop_token)>;
  using Clock = std::chrono::steady_clock;

  explicit BackgroundWork(FrontEnd& frontEnd);
  // Stops every worker and waits for it: a task under way sees its stop
  // requested, one not begun never runs, a result not yet handed back is
  // dropped.
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Runs the task on a worker once `delay` has passed. No task waits behind
  // another (a long export must not hold up the log's sync): a worker is
  // started whenever none is free. When no thread can be had the task runs
  // on the caller, at once.
  void Post(Task task, Clock::duration delay = Clock::duration::zero());

  // Runs `work` on a worker and hands how it went to `done` on the event
  // thread: its result, or why it threw. `done` always runs (but for the
  // end of the program), so that whatever waits on the work is freed even
  // when the work failed. Nothing comes back once a stop was requested.
  // The work starts once `delay` has passed.
  template <typename Work, typename Done>
  void PostThen(Work work, Done done, Clock::duration delay = Clock::duration::zero());

  // Runs `aside` on a worker while the caller runs `here`, and returns once
  // both are done; what either throws is thrown here (`here`'s first). Both
  // run on the caller when no thread can be had.
  void RunAlongside(const std::function<void()>& aside, const std::function<void()>& here);

  // Workers started so far, for tests.
  std::size_t Workers() const;

 private:
  struct Pending {
    Clock::time_point when;
    Task task;
  };

  // False when no worker is free and none can be started: then nothing was
  // queued.
  bool Enqueue(Task& task, Clock::time_point when);
  void RunWorker(std::stop_token stop);
  void HandBack(std::function<void()> task);

  FrontEnd& frontEnd_;
  mutable std::mutex mutex_;
  // Idle workers wait for a flag set under the mutex, not on their stop
  // tokens: the end then needs no stop callback to wake them.
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<Pending> queue_;
  std::size_t idle_ = 0;
  // Results handed back hold this weakly: one that arrives after the end
  // does nothing.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  std::vector<std::jthread> workers_;
};

template <typename Work, typename Done>
void BackgroundWork::PostThen(Work work, Done done, Clock::duration delay) {
  using Result = std::invoke_result_t<Work&, std::stop_token>;
  Post(
      [this, work = std::move(work), done = std::move(done)](std::stop_token stop) mutable {
        WorkOutcome<Result> outcome;
        try {
          outcome.result.emplace(work(stop));
        } catch (const std::exception& error) {
          outcome.error = error.what();
          if (outcome.error.empty()) outcome.error = "unknown error";
        } catch (...) {
          outcome.error = "unknown error";
        }
        if (stop.stop_requested()) return;
        HandBack([done = std::move(done), outcome = std::move(outcome)]() mutable {
          done(std::move(outcome));
        });
      },
      delay);
}

}  // namespace dialer
