// Which row each phone of a team dials: one list, claimed a row at a time in
// list order, so that no row is held by two phones. No phones, sockets or
// timers here; the program asks for a claim when a phone is free to dial and
// says how each claim ended.
#pragma once

#include <set>
#include <string_view>

#include "core/numbers/number_list.h"
#include "core/text/text.h"

namespace dialer {

class TeamDialer {
 public:
  struct Claim {
    int row = -1;  // -1: nothing left to claim
    // The row went back after a dial that may have reached a phone: its dial
    // was paused for and counted when it first went out.
    bool resent = false;
  };

  // The next row to dial, held from now on: rows that went back first, the
  // lowest first, then the first row from the place on that the batch dials
  // and no phone holds. Rows passed over on the way are left behind.
  Claim Take(const NumberList& list);
  // The claim's dial went out: in a pass of 重拨 its label is cleared, for
  // the caller to label the new outcome.
  void Dialled(int row, NumberList& list);
  // The row's call ended: "OK", and the row is free.
  void Finish(int row, NumberList& list);
  // The row's phone dropped after its call was seen off-hook: "中断", and it
  // is not dialled again unless the user asks.
  void Interrupt(int row, NumberList& list);
  // The row goes back, to be claimed before any later row. `resent`: its dial
  // went out and may have reached the phone.
  void GiveBack(int row, bool resent);
  // The claim ends with nothing written (a choice of the user took over).
  void Drop(int row) { held_.erase(row); }

  // 从此号码开始拨号: the next claim is `row` or the first row after it the
  // batch dials. Rows waiting to go back are forgotten, as the user chose
  // where to go on; calls up go on and finish their rows. False, with
  // nothing changed, when no row with a number is at or after it.
  bool StartFrom(int row, const NumberList& list);
  // 重拨此标注的号码: a pass over the rows labelled as `row`, from the top.
  bool StartPass(int row, const NumberList& list);
  // An earlier session's place: the next claim at `row`, in `pass` if any,
  // and `back` (rows claimed when the program ended) to be dialled first.
  void PlaceAt(int row, const NumberList& list, std::string_view pass, const std::set<int>& back);

  // Moves the place past the rows the batch leaves alone, once, so that
  // asking again finds the next row at once.
  void PassOver(const NumberList& list);
  // Whether a claim now would find a row, and whether that row is one sent
  // before (the pacing lets a resent dial go without a pause).
  bool RowLeft(const NumberList& list) const;
  bool NextResent(const NumberList& list) const;
  // The next row the list's own order reaches (rows that went back aside).
  int Place() const { return place_; }
  const Text& Pass() const { return pass_; }
  const std::set<int>& Held() const { return held_; }
  const std::set<int>& Back() const { return back_; }

 private:
  // The first row from `row` on that the batch dials and no phone holds.
  int NextFree(const NumberList& list, int row) const;

  int place_ = 0;
  Text pass_;
  std::set<int> held_;
  // Rows that went back, and which of them were sent before.
  std::set<int> back_;
  std::set<int> resent_;
};

}  // namespace dialer
