// When each row's call happened: the latest dial sent for it, the in-call
// report of that call and the call end that finished the row. Only rows the
// batch reached have times, so the table stays small beside a list of
// millions. Times are seconds since 1970 (UTC); 0 means none.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace dialer {

struct CallTimes {
  std::int64_t dialled = 0;
  std::int64_t inCall = 0;
  std::int64_t ended = 0;
  // How many dials went out for the row, this one included.
  std::int64_t dials = 0;
};

class RowTimes {
 public:
  // The row's times; all 0 for a row never dialled.
  CallTimes Of(int row) const {
    const auto found = times_.find(row);
    return found == times_.end() ? CallTimes{} : found->second;
  }
  // A new dial starts the row's times afresh and counts once more.
  void SetDialled(int row, std::int64_t when) {
    CallTimes& times = times_[row];
    times = CallTimes{when, 0, 0, times.dials + 1};
  }
  void SetInCall(int row, std::int64_t when) { times_[row].inCall = when; }
  void SetEnded(int row, std::int64_t when) { times_[row].ended = when; }
  // Restoring a journal.
  void Set(int row, const CallTimes& times) { times_[row] = times; }
  void Clear() { times_.clear(); }
  std::size_t Size() const { return times_.size(); }

 private:
  std::unordered_map<int, CallTimes> times_;
};

}  // namespace dialer
