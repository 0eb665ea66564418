#include "dialing/batch_dialer.h"

#include "text/fixed_texts.h"

namespace dialer {

bool BatchDialer::DialOwed(const ProgramState& state) const {
  return state.batchStarted == 0 || dialOwed_;
}

void BatchDialer::Tick(ProgramState& state, long long callEnds, NumberList& list,
                       const Sender& send) {
  // A send that lets events run must not let a second tick dial on the same
  // call end.
  if (ticking_) return;
  ticking_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{ticking_};

  if (DialOwed(state)) {
    // The row waits for its own dial: as soon as it exists and a phone takes
    // it, without waiting for another call end.
    if (Dial(state.rowCursor, callEnds, list, send)) {
      state.batchStarted = 1;
      dialOwed_ = false;
    }
    return;
  }

  // One call end moves the batch on once, however long the phone then stays
  // silent; ends from before the current row's dial belong to other calls.
  if (callEnds <= callEndsAtDial_) return;
  const bool dialled = Dial(state.rowCursor + 1, callEnds, list, send);
  // The row just finished was called, so it is done even when the next one
  // cannot go out yet.
  list.SetCellText(state.rowCursor, StatusColumn, texts::kRowDone);
  state.rowCursor += 1;
  dialOwed_ = !dialled;
}

bool BatchDialer::Dial(int row, long long callEnds, NumberList& list, const Sender& send) {
  if (row < 0 || row >= list.RowCount()) return false;
  if (!send(list.CellText(row, NumberColumn))) return false;
  callEndsAtDial_ = callEnds;
  return true;
}

}  // namespace dialer
