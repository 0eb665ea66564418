// Where the batch decides, once per tick of 时钟1: which row to dial next and
// which row is done. No timer and no sockets here; the program drives it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/numbers/number_list.h"
#include "core/text/text.h"

namespace dialer {

class BatchDialer {
 public:
  // Hands one number to the phone; false when no connected phone took it.
  // While it runs, RowCursor() is the row of that number, and stays so when
  // it fails.
  using Sender = std::function<bool(std::string_view number)>;

  // What one tick did, for the support log.
  struct TickResult {
    int dialledRow = -1;  // the row whose number went out, -1 for none
    int passedFrom = -1;  // blank rows passed over: [passedFrom, passedTo)
    int passedTo = -1;
  };

  // One tick. callEnds is the number of in-call -> hung-up changes the status
  // tracker has seen so far; it only grows.
  TickResult Tick(long long callEnds, NumberList& list, const Sender& send);

  // The part of a tick before its dial: when the call of the row dialled
  // last has ended, that row is marked done and the next one is owed. True
  // when it was; then the caller may hold the dial back (a pause) before the
  // tick that sends it.
  bool FinishCall(long long callEnds, NumberList& list);

  // The latest dial never reached the phone: its row is dialled again on a
  // later tick, as if its send had failed.
  void RedialLatest();
  // The latest dial is given up without a call: its row gets `status` in
  // 状态 (免打扰 stays) and the next one is owed. False when no dial waits
  // for its call.
  bool PassOverLatest(NumberList& list, std::string_view status);

  // Makes `row`, or the first row with a number after it, the next one
  // dialled; the next tick dials it. The call the batch waited for, if any,
  // is waited for no more and its row is not marked (unless its call end
  // already came), and call ends seen before the new row's dial never count
  // for it. False, with nothing changed, when no row with a number is at or
  // after `row` (a row outside the list, or only blank rows from it on), or
  // when that row already waits for its dial.
  // The pass of 重拨此标注的号码, if one is under way, ends here too.
  bool StartFrom(int row, long long callEnds, NumberList& list);

  // Starts a second pass over every row whose 标注 holds the label of `row`,
  // from the top of the list in order, taking effect as StartFrom does. Each
  // row of the pass has its 标注 cleared when its dial goes out, and "OK"
  // written again when its call ends; at the end of the pass the batch stands
  // at the end of the list. False, with nothing changed, when the row has no
  // label or no row of the pass can be dialled.
  bool StartPass(int row, long long callEnds, NumberList& list);
  // The label of the pass under way; empty for the list's own pass.
  const Text& Pass() const { return pass_; }

  // Puts a batch taken up again from an earlier session at its place: `row`
  // (the end of the list and blank rows included; anything outside the list
  // is taken as its nearer end) waits for its dial, as after StartFrom. A row
  // whose call had ended is done, and the place is the row after it. With a
  // pass's label the batch is in that pass, and `row` is dialled first even
  // when its label was cleared by its own dial.
  void PlaceAt(int row, const NumberList& list, std::string_view pass = {});

  // True while row rowCursor has not been dialled yet (before the first dial,
  // at the end of the list, after a send that failed, a dial that was lost or
  // a row chosen).
  bool DialOwed() const { return !batchStarted_ || dialOwed_; }
  // True when row rowCursor was dialled and a call end came since: the next
  // tick marks it done and moves on. The one baseline of "since": the call
  // ends seen when that dial went out; everything that asks whether the
  // batch's latest call has ended asks here.
  bool CallEnded(long long callEnds) const { return !DialOwed() && callEnds > callEndsAtDial_; }

  // True once the first dial went out.
  bool BatchStarted() const { return batchStarted_; }
  // The row dialled most recently, or the row that waits for its dial.
  std::int32_t RowCursor() const { return rowCursor_; }

  // A number no phone can call: empty, or only spaces and tabs.
  static bool IsBlankNumber(std::string_view number);
  // Whether the batch dials the row; every other row it passes over. Every
  // pass over the list asks here, so a new kind of row to leave alone is
  // added in this one place. With a pass's label, only rows of that label.
  static bool DialsRow(const NumberList& list, int row, std::string_view pass = {});
  // The first row from `row` (0 or more) on that the batch dials. When there
  // is none: RowCount(), or `row` itself when that is already past the end.
  static int NextRowToDial(const NumberList& list, int row, std::string_view pass = {});
  // Writes "OK" into the row's 状态: its call is over. A row marked 免打扰
  // keeps that.
  static void MarkDone(NumberList& list, int row);

 private:
  // Dials the first row from `row` on that has a number; rowCursor_ moves to
  // it (or past the blank rows at the end). False when none went out.
  bool DialFrom(int row, long long callEnds, NumberList& list, const Sender& send,
                TickResult& result);

  bool batchStarted_ = false;
  std::int32_t rowCursor_ = 0;
  // Call ends seen when the current row's dial went out; only later ones count.
  long long callEndsAtDial_ = 0;
  bool dialOwed_ = false;
  bool ticking_ = false;
  // Counts the places set by StartFrom and PlaceAt: one set while a send is
  // under way wins over what that tick would have done after it.
  std::uint64_t placesSet_ = 0;
  // The pass of 重拨 under way (its label), and the row of it dialled last or
  // placed at, which stays in the pass though its label is gone.
  Text pass_;
  int passRow_ = -1;
};

}  // namespace dialer
