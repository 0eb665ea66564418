/*
 * Hands out the rows of one number list to several phones. Take claims a row into held_, and
 * Finish, Interrupt, GiveBack or Drop release it. Rows given back wait in back_ and are claimed
 * before the walk in list order resumes at place_. When pass_ is set, the walk through
 * BatchDialer::NextRowToDial keeps to rows bearing that label. StartFrom, StartPass and PlaceAt
 * move the walk, while RowLeft and NextResent look ahead without claiming.
 */
#include "core/dialing/team_dialer.h"

#include <algorithm>

#include "core/dialing/batch_dialer.h"
#include "core/text/fixed_texts.h"

namespace dialer {

int TeamDialer::NextFree(const NumberList& list, int row) const {
  const int rows = list.RowCount();
  // Skips held rows by restarting the batch's search one row further on: with rows 4 and 5 held
  // and 6 dialable, it gives 6. It gives RowCount when none is left.
  for (row = BatchDialer::NextRowToDial(list, row, pass_); row < rows && held_.contains(row);)
    row = BatchDialer::NextRowToDial(list, row + 1, pass_);
  return row;
}

TeamDialer::Claim TeamDialer::Take(const NumberList& list) {
  // A row that went back had its pass label cleared by its own dial; it is
  // dialled again all the same, unless it has since become a row the batch
  // leaves alone (put on 免打扰 meanwhile, say).
  while (!back_.empty()) {
    const int row = *back_.begin();
    back_.erase(back_.begin());
    // The resent mark goes with the row even when the row is skipped, so no stale mark stays
    // behind.
    const bool resent = resent_.erase(row) > 0;
    if (held_.contains(row) || !BatchDialer::DialsRow(list, row)) continue;
    held_.insert(row);
    return Claim{row, resent};
  }
  const int rows = list.RowCount();
  const int row = NextFree(list, place_);
  // When the walk runs off the end during a pass, the pass ends and the place moves to the current
  // end, where a normal walk picks up later imports.
  if (row >= rows) {
    if (!pass_.empty()) {
      // The pass is over: the batch stands at the end of the list, and rows
      // imported later are dialled as usual.
      pass_.clear();
      place_ = rows;
    }
    return Claim{};
  }
  // Rows skipped before the claimed row are not revisited by the list order.
  place_ = row + 1;
  held_.insert(row);
  return Claim{row, false};
}

void TeamDialer::Dialled(int row, NumberList& list) {
  if (!pass_.empty()) list.SetCellText(row, MarkColumn, {});
}

void TeamDialer::Finish(int row, NumberList& list) {
  held_.erase(row);
  BatchDialer::MarkDone(list, row);
}

void TeamDialer::Interrupt(int row, NumberList& list) {
  held_.erase(row);
  // A row put on do-not-call meanwhile keeps that status instead of being marked interrupted.
  if (list.CellText(row, StatusColumn) == texts::kRowDoNotCall) return;
  list.SetCellText(row, StatusColumn, texts::kRowInterrupted);
}

void TeamDialer::GiveBack(int row, bool resent) {
  held_.erase(row);
  back_.insert(row);
  if (resent) resent_.insert(row);
}

bool TeamDialer::StartFrom(int row, const NumberList& list) {
  const int rows = list.RowCount();
  if (row < 0 || row >= rows) return false;
  const int next = BatchDialer::NextRowToDial(list, row);
  if (next == rows) return false;
  place_ = next;
  // held_ is kept, so calls still up end through Finish and the like.
  pass_.clear();
  back_.clear();
  resent_.clear();
  return true;
}

bool TeamDialer::StartPass(int row, const NumberList& list) {
  if (row < 0 || row >= list.RowCount()) return false;
  const Text label = list.CellText(row, MarkColumn);
  if (label.empty()) return false;
  // The pass starts at the top, not at row, and fails when the batch dials no row with that label.
  const int first = BatchDialer::NextRowToDial(list, 0, label);
  if (first == list.RowCount()) return false;
  place_ = first;
  pass_ = label;
  back_.clear();
  resent_.clear();
  return true;
}

void TeamDialer::PlaceAt(int row, const NumberList& list, std::string_view pass,
                         const std::set<int>& back) {
  place_ = std::clamp(row, 0, list.RowCount());
  pass_ = pass;
  // No phone of the earlier session still holds a row; those rows come in through back.
  held_.clear();
  back_ = back;
  resent_.clear();
}

void TeamDialer::PassOver(const NumberList& list) {
  place_ = BatchDialer::NextRowToDial(list, place_, pass_);
}

bool TeamDialer::RowLeft(const NumberList& list) const {
  for (int row : back_)
    if (!held_.contains(row) && BatchDialer::DialsRow(list, row)) return true;
  return NextFree(list, place_) < list.RowCount();
}

bool TeamDialer::NextResent(const NumberList& list) const {
  for (int row : back_)
    if (!held_.contains(row) && BatchDialer::DialsRow(list, row)) return resent_.contains(row);
  return false;
}

}  // namespace dialer
