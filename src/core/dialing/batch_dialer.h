// Where the batch decides, once per tick of 时钟1: which row to dial next and
// which row is done. No timer and no sockets here; the program drives it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/numbers/number_list.h"

namespace dialer {

class BatchDialer {
 public:
  // Hands one number to the phone; false when no connected phone took it.
  using Sender = std::function<bool(std::string_view number)>;

  // What one tick did, for the support log.
  struct TickResult {
    int dialledRow = -1;     // the row whose number went out, -1 for none
    int passedFrom = -1;     // blank rows passed over: [passedFrom, passedTo)
    int passedTo = -1;
  };

  // One tick. callEnds is the number of in-call -> hung-up changes the status
  // tracker has seen so far; it only grows.
  TickResult Tick(long long callEnds, NumberList& list, const Sender& send);

  // The latest dial never reached the phone: its row is dialled again on a
  // later tick, as if its send had failed.
  void RedialLatest();

  // True while row rowCursor has not been dialled yet (before the first dial,
  // at the end of the list, after a send that failed or a dial that was lost).
  bool DialOwed() const { return batchStarted_ == 0 || dialOwed_; }

  // 1 once the first dial went out.
  std::int32_t BatchStarted() const { return batchStarted_; }
  // The row dialled most recently, or the row that waits for its dial.
  std::int32_t RowCursor() const { return rowCursor_; }

  // A number no phone can call: empty, or only spaces and tabs.
  static bool IsBlankNumber(std::string_view number);

 private:
  // Dials the first row from `row` on that has a number; rowCursor_ moves to
  // it (or past the blank rows at the end). False when none went out.
  bool DialFrom(int row, long long callEnds, NumberList& list, const Sender& send,
                TickResult& result);

  std::int32_t batchStarted_ = 0;
  std::int32_t rowCursor_ = 0;
  // Call ends seen when the current row's dial went out; only later ones count.
  long long callEndsAtDial_ = 0;
  bool dialOwed_ = false;
  bool ticking_ = false;
};

}  // namespace dialer
