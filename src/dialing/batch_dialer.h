// Where the batch decides, once per tick of 时钟1: which row to dial next and
// which row is done. No timer and no sockets here; the window drives it.
#pragma once

#include <functional>
#include <string_view>

#include "app/program_state.h"
#include "numbers/number_list.h"

namespace dialer {

class BatchDialer {
 public:
  // Hands one number to the phone; false when no connected phone took it.
  using Sender = std::function<bool(std::string_view number)>;

  // One tick. callEnds is the number of in-call -> hung-up changes the status
  // tracker has seen so far; it only grows.
  void Tick(ProgramState& state, long long callEnds, NumberList& list, const Sender& send);

  // True while row rowCursor has not been dialled yet (before the first dial,
  // at the end of the list, or after a send that failed).
  bool DialOwed(const ProgramState& state) const;

 private:
  bool Dial(int row, long long callEnds, NumberList& list, const Sender& send);

  // Call ends seen when the current row's dial went out; only later ones count.
  long long callEndsAtDial_ = 0;
  bool dialOwed_ = false;
  bool ticking_ = false;
};

}  // namespace dialer
