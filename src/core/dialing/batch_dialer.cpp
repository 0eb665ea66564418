#include "core/dialing/batch_dialer.h"

#include <algorithm>

#include "core/text/fixed_texts.h"

namespace dialer {

bool BatchDialer::IsBlankNumber(std::string_view number) {
  return number.find_first_not_of(" \t") == std::string_view::npos;
}

bool BatchDialer::DialsRow(const NumberList& list, int row, std::string_view pass) {
  // Most rows of a long list lack the label: asked first, it ends a pass's
  // search through them soonest.
  if (!pass.empty() && list.CellText(row, MarkColumn) != pass) return false;
  // Blank lines are common between groups and at the end of a file; a dial
  // of nothing would wait forever for a call that no phone places.
  if (IsBlankNumber(list.CellText(row, NumberColumn))) return false;
  // A later copy of a number is called once, as its first copy; a number
  // on the do-not-call list never, nor one a spreadsheet rounded.
  const Text status = list.CellText(row, StatusColumn);
  return status != texts::kRowRepeated && status != texts::kRowDoNotCall &&
         status != texts::kRowBadNumber;
}

int BatchDialer::NextRowToDial(const NumberList& list, int row, std::string_view pass) {
  const int rows = list.RowCount();
  while (row < rows && !DialsRow(list, row, pass)) ++row;
  return row;
}

void BatchDialer::MarkDone(NumberList& list, int row) {
  // A number put on the do-not-call list during its own call stays marked so.
  if (list.CellText(row, StatusColumn) == texts::kRowDoNotCall) return;
  list.SetCellText(row, StatusColumn, texts::kRowDone);
}

bool BatchDialer::FinishCall(long long callEnds, NumberList& list) {
  // Inside a tick's send the tick itself finishes what there is to finish.
  if (ticking_ || !CallEnded(callEnds)) return false;
  MarkDone(list, rowCursor_);
  ++rowCursor_;
  dialOwed_ = true;
  return true;
}

void BatchDialer::RedialLatest() {
  if (batchStarted_) dialOwed_ = true;
}

bool BatchDialer::PassOverLatest(NumberList& list, std::string_view status) {
  if (ticking_ || DialOwed()) return false;
  if (list.CellText(rowCursor_, StatusColumn) != texts::kRowDoNotCall)
    list.SetCellText(rowCursor_, StatusColumn, status);
  ++rowCursor_;
  dialOwed_ = true;
  return true;
}

bool BatchDialer::StartFrom(int row, long long callEnds, NumberList& list) {
  const int rows = list.RowCount();
  if (row < 0 || row >= rows) return false;
  const int next = NextRowToDial(list, row);
  if (next == rows) return false;
  if (DialOwed() && next == rowCursor_ && pass_.empty()) return false;
  // A call that ended before the choice was made in full; only the tick that
  // would have marked it had not come yet.
  if (CallEnded(callEnds)) MarkDone(list, rowCursor_);
  PlaceAt(next, list);
  return true;
}

bool BatchDialer::StartPass(int row, long long callEnds, NumberList& list) {
  if (row < 0 || row >= list.RowCount()) return false;
  const Text label = list.CellText(row, MarkColumn);
  if (label.empty()) return false;
  const int first = NextRowToDial(list, 0, label);
  if (first == list.RowCount()) return false;
  if (DialOwed() && first == rowCursor_ && pass_ == label) return false;
  if (CallEnded(callEnds)) MarkDone(list, rowCursor_);
  PlaceAt(first, list, label);
  return true;
}

void BatchDialer::PlaceAt(int row, const NumberList& list, std::string_view pass) {
  // A place past the end would leave the rows imported before it undialled.
  rowCursor_ = std::clamp(row, 0, list.RowCount());
  dialOwed_ = true;
  ++placesSet_;
  pass_ = pass;
  passRow_ = pass_.empty() ? -1 : rowCursor_;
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
  // The pass's row whose dial was lost or left unfinished by the program's
  // end goes out again, though its own dial cleared its label.
  const bool passRow = !pass_.empty() && row == passRow_ && DialsRow(list, row);
  const int next = passRow ? row : NextRowToDial(list, row, pass_);
  if (next > row) {
    result.passedFrom = row;
    result.passedTo = next;
  }
  rowCursor_ = next;
  if (next >= rows && !pass_.empty()) {
    // The pass is over: the batch stands at the end of the list, as after
    // the list's own pass, and rows imported later are dialled as usual.
    pass_.clear();
    passRow_ = -1;
    rowCursor_ = rows;
  }
  if (next < 0 || next >= rows) return false;
  if (!send(list.CellText(next, NumberColumn))) return false;
  callEndsAtDial_ = callEnds;
  result.dialledRow = next;
  if (!pass_.empty()) {
    passRow_ = next;
    // The caller labels the new outcome of this call.
    list.SetCellText(next, MarkColumn, {});
  }
  return true;
}

}  // namespace dialer
