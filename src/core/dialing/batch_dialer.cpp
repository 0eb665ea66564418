#include "core/dialing/batch_dialer.h"

#include <algorithm>

#include "core/text/fixed_texts.h"

namespace dialer {

bool BatchDialer::IsBlankNumber(std::string_view number) {
  return number.find_first_not_of(" \t") == std::string_view::npos;
}

bool BatchDialer::DialsRow(const NumberList& list, int row) {
  // Blank lines are common between groups and at the end of a file; a dial
  // of nothing would wait forever for a call that no phone places.
  return !IsBlankNumber(list.CellText(row, NumberColumn));
}

int BatchDialer::NextRowToDial(const NumberList& list, int row) {
  const int rows = list.RowCount();
  while (row < rows && !DialsRow(list, row)) ++row;
  return row;
}

void BatchDialer::MarkDone(NumberList& list, int row) {
  list.SetCellText(row, StatusColumn, texts::kRowDone);
}

void BatchDialer::RedialLatest() {
  if (batchStarted_) dialOwed_ = true;
}

bool BatchDialer::StartFrom(int row, long long callEnds, NumberList& list) {
  const int rows = list.RowCount();
  if (row < 0 || row >= rows) return false;
  const int next = NextRowToDial(list, row);
  if (next == rows) return false;
  if (DialOwed() && next == rowCursor_) return false;
  // A call that ended before the choice was made in full; only the tick that
  // would have marked it had not come yet.
  if (CallEnded(callEnds)) MarkDone(list, rowCursor_);
  PlaceAt(next, list);
  return true;
}

void BatchDialer::PlaceAt(int row, const NumberList& list) {
  // A place past the end would leave the rows imported before it undialled.
  rowCursor_ = std::clamp(row, 0, list.RowCount());
  dialOwed_ = true;
  ++placesSet_;
}

BatchDialer::TickResult BatchDialer::Tick(long long callEnds, NumberList& list,
                                          const Sender& send) {
  TickResult result;
  // A send that lets events run must not let a second tick dial on the same
  // call end.
  if (ticking_) return result;
  ticking_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{ticking_};

  const std::uint64_t place = placesSet_;
  if (!DialOwed()) {
    // One call end moves the batch on once, however long the phone then stays
    // silent; ends from before the current row's dial belong to other calls.
    if (callEnds <= callEndsAtDial_) return result;
    // The row just finished was called, so it is done even when the next one
    // cannot go out yet. Done before the send, so that a row chosen while the
    // send lets events run finds no call of it left to end.
    MarkDone(list, rowCursor_);
    ++rowCursor_;
    dialOwed_ = true;
  }
  // The row waits for its own dial: as soon as it exists and a phone takes it,
  // without waiting for another call end.
  if (DialFrom(rowCursor_, callEnds, list, send, result)) {
    batchStarted_ = true;
    // A row chosen while the dial went out is the one owed now.
    if (place == placesSet_) dialOwed_ = false;
  }
  return result;
}

bool BatchDialer::DialFrom(int row, long long callEnds, NumberList& list, const Sender& send,
                           TickResult& result) {
  const int rows = list.RowCount();
  const int next = NextRowToDial(list, row);
  if (next > row) {
    result.passedFrom = row;
    result.passedTo = next;
  }
  rowCursor_ = next;
  if (next < 0 || next >= rows) return false;
  if (!send(list.CellText(next, NumberColumn))) return false;
  callEndsAtDial_ = callEnds;
  result.dialledRow = next;
  return true;
}

}  // namespace dialer
