// What the user notes of each call and the lists kept clean: the outcome
// labels typed on the list, the pass of 重拨, the numbers an import repeats
// and the do-not-call list (免打扰.txt).
#include <algorithm>
#include <string>

#include "core/numbers/do_not_call_list.h"
#include "core/numbers/normalized_number.h"
#include "core/numbers/text_list_file.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {

std::filesystem::path DialerProgram::LabelsFile() {
  const std::filesystem::path folder = frontEnd_.DataFolder();
  return folder.empty() ? folder : folder / std::filesystem::path(u8"标注.txt");
}

std::filesystem::path DialerProgram::DoNotCallFile() {
  const std::filesystem::path folder = frontEnd_.DataFolder();
  return folder.empty() ? folder : folder / std::filesystem::path(u8"免打扰.txt");
}

namespace {

TextListFile ReadListFile(FrontEnd& frontEnd, const std::filesystem::path& path) {
  if (path.empty()) return {};
  return ReadTextListFile(
      path,
      [&frontEnd](const std::filesystem::path& file) { return frontEnd.OpenForReading(file); },
      [&frontEnd](std::u16string_view units) { return frontEnd.Utf16ToGbk(units); });
}

bool AppendToListFile(FrontEnd& frontEnd, const std::filesystem::path& path,
                      const TextListFile& file, const TextList& lines) {
  return AppendTextLines(
      path, file, lines,
      [&frontEnd](const std::filesystem::path& name) { return frontEnd.OpenForAppending(name); },
      [&frontEnd](std::string_view pairs) { return frontEnd.GbkPairsToUtf16(pairs); });
}

}  // namespace

void DialerProgram::LoadLabels() {
  labels_ = OutcomeLabels();
  const std::filesystem::path path = LabelsFile();
  if (path.empty()) return;
  const TextListFile file = ReadListFile(frontEnd_, path);
  if (!file.exists) {
    // Made where the user finds it to edit, with what the keys write now.
    if (!AppendToListFile(frontEnd_, path, file, labels_.All()))
      frontEnd_.Diagnostic(u8"labels file cannot be made; the default labels are used");
    return;
  }
  std::string problem;
  labels_ = OutcomeLabels::FromLines(file.lines, problem);
  if (!problem.empty()) frontEnd_.Diagnostic(Utf8Of("labels file: " + problem));
}

void DialerProgram::OnListKey(char key, int selectedRow) {
  const int label = LabelOfListKey(key);
  if (label < 0) return;
  list_.SetCellText(selectedRow, MarkColumn, label == 0 ? std::string_view() : labels_.Of(label));
}

void DialerProgram::OnRedialLabelChosen(int row) {
  if (teamMode_) return TeamRedial(row);
  if (!dialer_.StartPass(row, tracker_.CallEnds(), list_)) return;
  // The dial given up on is not sent again when its connection closes.
  latestDial_ = LatestDial{};
  resendOwed_ = false;
  pacer_->OnRedial();
  followRow_ = dialer_.RowCursor();
  RecordPlace();
  ShowDialingText();
  frontEnd_.Diagnostic(Utf8Of("redial pass from row " + std::to_string(dialer_.RowCursor()) +
                              ", chosen on row " + std::to_string(row)));
}

void DialerProgram::OnDoNotCallChosen(int row) {
  const Text number = rows_.CellText(row, NumberColumn);
  const std::uint64_t key = NumberKey(number);
  if (key == 0) return;
  const std::filesystem::path path = DoNotCallFile();
  const TextListFile file = ReadListFile(frontEnd_, path);
  if (path.empty() || (!DoNotCallList::FromLines(file.lines).Holds(number) &&
                       !AppendToListFile(frontEnd_, path, file, {number})))
    frontEnd_.Diagnostic(u8"do-not-call file cannot be written; the rows are marked all the same");
  for (int other = 0; other < rows_.RowCount(); ++other)
    if (NumberKey(rows_.NumberOf(other)) == key &&
        !rows_.CellHolds(other, StatusColumn, texts::kRowDoNotCall))
      list_.SetCellText(other, StatusColumn, texts::kRowDoNotCall);
}

bool DialerProgram::CheckImported(int firstRow) {
  const int rows = rows_.RowCount();
  if (firstRow >= rows) return false;
  // The do-not-call rows are marked at once: the batch must never reach one
  // before its mark.
  std::vector<int> doNotCall;
  const DoNotCallList list =
      DoNotCallList::FromLines(ReadListFile(frontEnd_, DoNotCallFile()).lines);
  if (!list.Empty())
    for (int row = firstRow; row < rows; ++row)
      if (list.Holds(rows_.NumberOf(row))) doNotCall.push_back(row);
  for (int row : doNotCall) list_.SetCellText(row, StatusColumn, texts::kRowDoNotCall);
  repeatCheck_ = std::make_unique<RepeatCheck>(rows_, firstRow, std::move(doNotCall));
  // Without a worker nothing comes back between slices: all at once. With
  // one, a long list's first slice waits too: showing the rows took time.
  if (work_ == nullptr || rows <= repeatCheckSlice_) return ContinueCheck();
  PostCheckSlice();
  return true;
}

void DialerProgram::PostCheckSlice() {
  // The rows are in the list; the import ends with the check.
  importProgressText_ = ConcatText({texts::kImporting, "100%"});
  ShowDialingText();
  work_->PostThen([](std::stop_token) { return 0; },
                  [this](WorkOutcome<int>) { Handle(events::RepeatCheckDue{}); });
}

bool DialerProgram::ContinueCheck() {
  const int slice = work_ != nullptr ? repeatCheckSlice_ : rows_.RowCount();
  if (!repeatCheck_->Step(slice)) {
    PostCheckSlice();
    return true;
  }
  const std::unique_ptr<RepeatCheck> check = std::move(repeatCheck_);
  if (!importProgressText_.empty()) {
    importProgressText_.clear();
    ShowDialingText();
  }
  EndCheck(*check);
  return false;
}

void DialerProgram::OnRepeatCheckDue() {
  if (!repeatCheck_ || ContinueCheck()) return;
  importing_ = false;
  ImportQueued();
}

void DialerProgram::EndCheck(const RepeatCheck& check) {
  const std::vector<int>& doNotCall = check.DoNotCall();
  const std::vector<int> repeated = check.Repeated();
  if (repeated.empty() && doNotCall.empty()) return;

  const Text doNotCallCount = IntToText(static_cast<std::int32_t>(doNotCall.size()));
  if (repeated.empty()) {
    ShowBox(ConcatText({texts::kRepeatsHead, doNotCallCount, texts::kDoNotCallCount,
                        texts::kDoNotCallDone}),
            MessageButtons::Ok, texts::kDefaultMessageTitle);
    return;
  }
  Text text =
      ConcatText({texts::kRepeatsHead, IntToText(static_cast<std::int32_t>(repeated.size())),
                  texts::kRepeatsCount});
  if (!doNotCall.empty())
    text = ConcatText(
        {text, texts::kRepeatsAlso, doNotCallCount, texts::kDoNotCallCount, texts::kDoNotCallDone});
  text += texts::kRepeatsAsk;
  if (ShowBox(text, MessageButtons::OkCancel, texts::kDefaultMessageTitle) != MessageResult::Ok)
    return;
  // The box let events run: a row the batch has dialled meanwhile keeps
  // what its call gave it.
  for (int row : repeated)
    if (rows_.CellHolds(row, StatusColumn, {}))
      list_.SetCellText(row, StatusColumn, texts::kRowRepeated);
}

}  // namespace dialer
