/*
 * Runs posted tasks on a pool of worker threads that grows whenever no worker is free, and passes
 * results back to the event thread. Enqueue starts a thread only when the queue already holds as
 * many tasks as there are idle workers, and RunWorker takes the earliest-due task once its time
 * has come. One mutex guards the queue, the idle count, the stop flag and the thread list. Posting
 * falls back to running on the caller when a thread cannot be started.
 */
#include "core/work/background_work.h"

#include <algorithm>
#include <system_error>

namespace dialer {

BackgroundWork::BackgroundWork(FrontEnd& frontEnd) : frontEnd_(frontEnd) {}

BackgroundWork::~BackgroundWork() {
  // Every worker is told first, so that they wind down together.
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
  }
  // Each stop is requested before any join, so clearing the list (each jthread joins as it is
  // destroyed) waits for workers that are already winding down together.
  for (std::jthread& worker : workers_) worker.request_stop();
  workers_.clear();
}

std::size_t BackgroundWork::Workers() const {
  const std::lock_guard lock(mutex_);
  return workers_.size();
}

bool BackgroundWork::Enqueue(Task& task, Clock::time_point when) {
  const std::lock_guard lock(mutex_);
  // Every idle worker already has a queued task waiting for it. With one idle worker and one
  // pending task, for example, a second thread starts and idle_ becomes 2.
  if (queue_.size() >= idle_) {
    try {
      workers_.emplace_back([this](std::stop_token stop) { RunWorker(stop); });
    } catch (const std::system_error&) {
      return false;
    }
    // Counted from now on, so that the next task posted before it runs sees
    // it taken.
    ++idle_;
  }
  queue_.push_back(Pending{when, std::move(task)});
  wake_.notify_all();
  return true;
}

void BackgroundWork::Post(Task task, Clock::duration delay) {
  // When no thread could be had, the task runs at once on the caller, with a stop_token that can
  // never be stopped.
  if (!Enqueue(task, Clock::now() + delay)) task(std::stop_token());
}

void BackgroundWork::RunWorker(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  const auto earliest = [this] {
    return std::min_element(queue_.begin(), queue_.end(),
                            [](const Pending& a, const Pending& b) { return a.when < b.when; });
  };
  while (!stopping_) {
    if (queue_.empty()) {
      // The predicate guards against spurious wakeups. An empty queue sleeps until a post or the
      // end.
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      continue;
    }
    const auto next = earliest();
    if (const Clock::time_point when = next->when; when > Clock::now()) {
      // Woken early only by the end or a task due sooner.
      wake_.wait_until(lock, when, [this, &earliest, when] {
        return stopping_ || (!queue_.empty() && earliest()->when < when);
      });
      continue;
    }
    Task task = std::move(next->task);
    queue_.erase(next);
    // While its task runs, this worker is not idle, so the next post starts another thread rather
    // than waiting behind it.
    --idle_;
    lock.unlock();
    task(stop);
    // The task's captures are released before the mutex is taken again.
    task = nullptr;
    lock.lock();
    ++idle_;
  }
}

void BackgroundWork::HandBack(std::function<void()> task) {
  frontEnd_.RunOnEventThread(
      [alive = std::weak_ptr<const bool>(alive_), task = std::move(task)]() mutable {
        // After the instance is gone the weak pointer cannot lock, so the hand-back is dropped.
        if (alive.lock()) task();
      });
}

void BackgroundWork::RunAlongside(const std::function<void()>& aside,
                                  const std::function<void()>& here) {
  std::mutex mutex;
  std::condition_variable finished;
  bool asideDone = false;
  std::exception_ptr asideError;
  // The task captures the caller's locals by reference. They outlive it because the wait below
  // returns only after asideDone is set.
  Task task = [&](std::stop_token) {
    std::exception_ptr error;
    try {
      aside();
    } catch (...) {
      error = std::current_exception();
    }
    // Notified under the lock: the caller's wait owns these and returns the
    // moment it sees them.
    const std::lock_guard lock(mutex);
    asideError = error;
    asideDone = true;
    finished.notify_one();
  };
  if (!Enqueue(task, Clock::now())) {
    // Without a worker, `here` runs first and then `aside`, both on the caller.
    here();
    aside();
    return;
  }
  std::exception_ptr hereError;
  try {
    here();
  } catch (...) {
    hereError = std::current_exception();
  }
  {
    std::unique_lock lock(mutex);
    finished.wait(lock, [&asideDone] { return asideDone; });
  }
  if (hereError) std::rethrow_exception(hereError);
  if (asideError) std::rethrow_exception(asideError);
}

}  // namespace dialer
