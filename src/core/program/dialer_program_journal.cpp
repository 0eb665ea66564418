// The program's session journal: what it records as events happen, and the
// earlier session's list it offers at start.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>

#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {

std::int64_t DialerProgram::SystemClock() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void DialerProgram::NoteDial(int row) {
  times_.SetDialled(row, clock_());
  journal_->RecordTimes(row, times_.Of(row));
}

void DialerProgram::NoteReports(const std::vector<StatusCode>& codes, long long callEndsBefore) {
  // Only the call of the batch's latest dial has times, and only until the
  // call end that finishes its row.
  if (dialer_.DialOwed() || dialer_.CallEnded(callEndsBefore)) return;
  const int row = dialer_.RowCursor();
  bool changed = false;
  for (StatusCode code : codes) {
    if (code != StatusCode::InCall) continue;
    times_.SetInCall(row, clock_());
    changed = true;
    break;
  }
  if (dialer_.CallEnded(tracker_.CallEnds())) {
    times_.SetEnded(row, clock_());
    changed = true;
  }
  if (!changed) return;
  journal_->RecordTimes(row, times_.Of(row));
  RecordPlace();
}

void DialerProgram::RecordPlace() {
  // A team's place is the next row to claim; its rows in calls are claims.
  const BatchPlace place =
      teamMode_ ? BatchPlace{team_.Place(), false, teamStarted_ || restoredStarted_, team_.Pass()}
                : BatchPlace{dialer_.RowCursor(), dialer_.CallEnded(tracker_.CallEnds()),
                             dialer_.BatchStarted() || restoredStarted_, dialer_.Pass()};
  if (place == recordedPlace_) return;
  recordedPlace_ = place;
  journal_->RecordPlace(place);
}

bool DialerProgram::LoadEarlier(JournalContents& contents, std::string& why) {
  for (JournalContents::Import& import : contents.imports) {
    if (import.firstRow != rows_.RowCount()) {
      why = "an import at row " + std::to_string(import.firstRow) + " where the list has " +
            std::to_string(rows_.RowCount()) + " rows";
      return false;
    }
    const std::size_t size = import.text.size;
    if (import.tableTexts.empty()) {
      rows_.AppendNumberText(NumberText{std::move(import.text), size});
      continue;
    }
    RowStore::TableTexts texts;
    if (!RowStore::TableTexts::FromBytes(std::move(import.tableTexts), texts)) {
      why = "table texts at row " + std::to_string(import.firstRow) + " that make no whole rows";
      return false;
    }
    // A table's numbers end each with a line break, blank ones too.
    RowStore::LinedText lined;
    const char* bytes = import.text.data.get();
    for (std::size_t at = 0; at < size && size <= UINT32_MAX; ++at)
      if (bytes[at] == '\n') lined.ends32.push_back(static_cast<std::uint32_t>(at));
    if (lined.ends32.size() != texts.Rows() || (size > 0 && bytes[size - 1] != '\n')) {
      why = "a table at row " + std::to_string(import.firstRow) + " whose numbers and names differ";
      return false;
    }
    lined.bytes = std::move(import.text);
    rows_.AppendTable(std::move(lined), std::move(texts));
  }
  const int rows = rows_.RowCount();
  for (const JournalContents::Cell& cell : contents.cells) {
    if (cell.row < 0 || cell.row >= rows || cell.column < 0 || cell.column >= kColumnCount) {
      why = "a cell at row " + std::to_string(cell.row) + " column " + std::to_string(cell.column) +
            " of " + std::to_string(rows) + " rows";
      return false;
    }
    rows_.SetCellText(cell.row, cell.column, cell.text);
  }
  for (const auto& [row, times] : contents.times) {
    if (row < 0 || row >= rows) {
      why = "times of row " + std::to_string(row) + " of " + std::to_string(rows) + " rows";
      return false;
    }
    times_.Set(row, times);
  }
  for (const auto& [row, phone] : contents.claims) {
    if (row < 0 || row >= rows) {
      why = "a claim of row " + std::to_string(row) + " of " + std::to_string(rows) + " rows";
      return false;
    }
  }
  if (contents.place.row < 0 || contents.place.row > rows) {
    why = "the batch at row " + std::to_string(contents.place.row) + " of " + std::to_string(rows) +
          " rows";
    return false;
  }
  return true;
}

DialerProgram::EarlierList DialerProgram::SummariseEarlier(const BatchPlace& place) const {
  EarlierList list;
  const int rows = rows_.RowCount();
  // A call that ended before the program did finished its row, though the
  // tick that writes its "OK" never came.
  const int endedRow = place.started && place.callEnded ? place.row : -1;
  int firstUndone = -1;
  for (int row = 0; row < rows; ++row) {
    if (row == endedRow || rows_.CellHolds(row, StatusColumn, texts::kRowDone))
      ++list.done;
    else if (firstUndone < 0 && BatchDialer::DialsRow(rows_, row))
      firstUndone = row;
  }
  list.finished = firstUndone < 0;
  if (!place.pass.empty()) {
    // The pass's own row, whose dial cleared its label, comes first when its
    // call had not ended.
    const int next = endedRow < 0 && BatchDialer::DialsRow(rows_, place.row)
                         ? place.row
                         : BatchDialer::NextRowToDial(
                               rows_, endedRow >= 0 ? endedRow + 1 : place.row, place.pass);
    if (next < rows) {
      list.finished = false;
      list.nextRow = next;
      list.pass = place.pass;
      return list;
    }
    // The pass had ended: the batch stands at the end of the list.
    list.nextRow = list.finished ? rows : firstUndone;
    return list;
  }
  const int next = BatchDialer::NextRowToDial(rows_, endedRow >= 0 ? endedRow + 1 : place.row);
  // The batch at the end of a list that still has rows to dial: those rows.
  list.nextRow = next < rows || list.finished ? next : firstUndone;
  return list;
}

Text DialerProgram::EarlierListText(const EarlierList& list) const {
  return ConcatText({texts::kUnfinishedListHead, IntToText(rows_.RowCount()),
                     texts::kUnfinishedListDone, IntToText(list.done), texts::kUnfinishedListNext,
                     rows_.CellText(list.nextRow, SerialColumn), texts::kUnfinishedListRow,
                     rows_.CellText(list.nextRow, NumberColumn), texts::kUnfinishedListTail});
}

void DialerProgram::ForgetEarlier() {
  rows_.Clear();
  times_.Clear();
}

void DialerProgram::OnListenSucceeded(JournalStore& journals) {
  while (std::optional<JournalContents> contents = journals.TakeEarlier()) {
    // The day's dials outlive the list they were made on: a list declined or
    // finished leaves its count to this session.
    TakeEarlierCount(contents->dailyCount);
    for (const auto& earlier : contents->phoneCounts) {
      const auto known =
          std::find_if(earlierPhoneCounts_.begin(), earlierPhoneCounts_.end(),
                       [&earlier](const auto& entry) { return entry.first == earlier.first; });
      const DailyCount& count = earlier.second;
      if (known == earlierPhoneCounts_.end())
        earlierPhoneCounts_.push_back(earlier);
      else if (count.day > known->second.day ||
               (count.day == known->second.day && count.dials > known->second.dials))
        known->second = count;
    }
    std::string why;
    if (!LoadEarlier(*contents, why)) {
      frontEnd_.Diagnostic(u8"journal set aside: " + Utf8Of(why));
      journals.SetAsideEarlier(why);
      ForgetEarlier();
      continue;
    }
    const BatchPlace place = contents->place;
    // Rows phones of a team held when the program ended: their calls never
    // ended here, so they are dialled again first.
    std::set<int> claimed;
    for (const auto& [row, phone] : contents->claims)
      if (BatchDialer::DialsRow(rows_, row)) claimed.insert(row);
    contents.reset();
    EarlierList list = SummariseEarlier(place);
    // One phone dials a list a team left: its place is the team's.
    std::set<int> stale;
    if (!teamMode_) stale.swap(claimed);
    if (!claimed.empty() && (list.finished || *claimed.begin() < list.nextRow)) {
      list.finished = false;
      list.nextRow = *claimed.begin();
    }
    if (list.finished) {
      journals.DeleteEarlier();
      ForgetEarlier();
      continue;
    }
    const MessageResult answer =
        ShowBox(EarlierListText(list), MessageButtons::OkCancel, texts::kDefaultMessageTitle);
    if (answer != MessageResult::Ok) {
      journals.DeleteEarlier();
      ForgetEarlier();
      break;
    }
    journal_ = &journals.StartSession(true);
    RecordDailyCount();
    RecordEarlierPhoneCounts();
    recordedPlace_ = place;
    if (rows_.RowCount() > 0) frontEnd_.RowsAppended(0, rows_.RowCount());
    if (place.started && place.callEnded && place.row < rows_.RowCount() &&
        !rows_.CellHolds(place.row, StatusColumn, texts::kRowDone))
      BatchDialer::MarkDone(list_, place.row);
    restoredStarted_ = place.started;
    if (teamMode_)
      team_.PlaceAt(place.row, list_, place.pass, claimed);
    else
      dialer_.PlaceAt(list.nextRow, list_, list.pass);
    for (int row : stale) journal_->RecordClaimOver(row);
    followRow_ = list.nextRow;
    frontEnd_.SelectRow(list.nextRow);
    RecordPlace();
    // A day's cap reached before the restart is told at once, as before it.
    ShowDialingText();
    return;
  }
  journal_ = &journals.StartSession(false);
  RecordDailyCount();
  RecordEarlierPhoneCounts();
  ShowDialingText();
}

void DialerProgram::RecordDailyCount() {
  const DailyCount count = pacer_->Count();
  // A day without dials is no news: the journal keeps counts that matter.
  if (count.dials == recordedCount_.dials && (count.dials == 0 || count.day == recordedCount_.day))
    return;
  recordedCount_ = count;
  journal_->RecordDailyCount(count);
}

void DialerProgram::RecordEarlierPhoneCounts() {
  // Like the day's count, each phone's outlives the list it was made on.
  for (const auto& [phone, count] : earlierPhoneCounts_) journal_->RecordPhoneCount(phone, count);
}

void DialerProgram::TakeEarlierCount(const std::optional<DailyCount>& count) {
  if (!count) return;
  const DailyCount ours = pacer_->Count();
  if (count->day > ours.day || (count->day == ours.day && count->dials > ours.dials))
    pacer_->Restore(*count);
}

}  // namespace dialer
