// The pacing of the batch: 设置.ini, its dialog, the daily cap's stop and the
// label below the list.
#include <cstdio>
#include <string>
#include <system_error>

#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

// A settings file is a few hundred bytes; anything past this is not ours.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

}  // namespace

void DialerProgram::UsePacingSeams(WallClock& clock, RandomSource& random) {
  const DailyCount count = pacer_->Count();
  pacer_ = std::make_unique<Pacer>(settingsFile_.Settings(), clock, random);
  pacer_->Restore(count);
  wallClock_ = &clock;
  random_ = &random;
}

std::filesystem::path DialerProgram::PacingSettingsFile() {
  const std::filesystem::path folder = frontEnd_.DataFolder();
  return folder.empty() ? folder : folder / std::filesystem::path(u8"设置.ini");
}

void DialerProgram::LoadPacingSettings() {
  const std::filesystem::path path = PacingSettingsFile();
  if (path.empty()) return;
  FileHandle file = frontEnd_.OpenForReading(path);
  if (!file) {
    std::error_code error;
    if (std::filesystem::exists(path, error) || error) {
      // Rewriting a file that could not be read would lose what it holds.
      frontEnd_.Diagnostic(u8"settings file " + path.u8string() +
                           u8" cannot be read; the defaults are used");
      return;
    }
    // Made where the user finds it to edit, saying what today's defaults are.
    WritePacingSettings();
    return;
  }
  std::string bytes(kMaxSettingsBytes + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  if (bytes.size() > kMaxSettingsBytes) {
    frontEnd_.Diagnostic(u8"settings file " + path.u8string() +
                         u8" is larger than 64 KiB; the defaults are used");
    return;
  }
  std::vector<std::string> problems;
  settingsFile_ = SettingsFile::Parse(bytes, problems);
  for (const std::string& problem : problems)
    frontEnd_.Diagnostic(u8"settings file: " + std::u8string(problem.begin(), problem.end()));
  ForEachPacer([this](Pacer& pacer) { pacer.SetSettings(settingsFile_.Settings()); });
  SetHangUpAfterSeconds(settingsFile_.Settings().hangUpAfterSeconds);
}

void DialerProgram::WritePacingSettings() {
  const std::filesystem::path path = PacingSettingsFile();
  if (path.empty() || fileWriter_ == nullptr) return;
  std::string why;
  if (!fileWriter_->Replace(path, settingsFile_.Serialise(), why))
    frontEnd_.Diagnostic(u8"settings file " + path.u8string() + u8" cannot be written: " +
                         std::u8string(why.begin(), why.end()));
}

void DialerProgram::OnPacingSettingsChosen() {
  const auto accept = [this](std::span<const FieldText> fields) {
    PacingSettings settings = settingsFile_.Settings();
    const std::optional<SettingField> bad = ReadFields(fields, settings);
    if (!bad) return true;
    ShowBox(BadFieldMessage(*bad), MessageButtons::Ok, texts::kDefaultMessageTitle);
    return false;
  };
  journal_->Commit();
  const std::optional<std::vector<FieldText>> fields =
      frontEnd_.AskPacingSettings(FieldTexts(settingsFile_.Settings()), accept);
  if (!fields) return;
  PacingSettings settings = settingsFile_.Settings();
  // A front end that gave back fields its check refused changes nothing.
  if (ReadFields(*fields, settings)) return;
  settingsFile_.SetSettings(settings);
  WritePacingSettings();
  ForEachPacer([&settings](Pacer& pacer) { pacer.SetSettings(settings); });
  SetHangUpAfterSeconds(settings.hangUpAfterSeconds);
  // Stopped, the mode changes at once; else at the next 开始.
  if (timerPeriod_ == 0) SwitchMode();
  ShowDialingText();
}

bool DialerProgram::RowLeftToDial() const {
  if (teamMode_) return team_.RowLeft(list_);
  // A pass's own row, whose label its dial cleared, may still be owed.
  return !dialer_.Pass().empty() ||
         BatchDialer::NextRowToDial(rows_, dialer_.RowCursor()) < rows_.RowCount();
}

void DialerProgram::StopForCap(int dialsToday) {
  SetTimerPeriod(0);
  ForEachPacer([](Pacer& pacer) { pacer.OnStop(); });
  RecordPlace();
  ShowDialingText();
  frontEnd_.Diagnostic(
      Utf8Of("daily cap reached after " + std::to_string(dialsToday) + " dials; the batch stops"));
  ShowBox(Pacer::CapReachedMessage(dialsToday), MessageButtons::Ok, texts::kDefaultMessageTitle);
}

void DialerProgram::ShowDialingText() {
  Text text;
  if (teamMode_) {
    text = TeamDialingText();
  } else if (dialer_.BatchStarted() && !dialer_.DialOwed() &&
             !dialer_.CallEnded(tracker_.CallEnds())) {
    text = DialingLabelText(list_, dialer_.RowCursor());
  } else if (timerPeriod_ > 0 && dialer_.DialOwed() && RowLeftToDial()) {
    text = pacer_->Decide(OwedDialKind()).Label();
  } else {
    const PaceDecision pace = pacer_->Decide(DialKind::Next);
    if (pace.state == PaceState::CapReached) text = pace.Label();
  }
  // An import that takes a while says how far it has come, beside the dial.
  if (!importProgressText_.empty())
    text = text.empty() ? importProgressText_ : ConcatText({text, "  ", importProgressText_});
  if (text == dialingText_) return;
  dialingText_ = std::move(text);
  frontEnd_.SetDialingText(dialingText_);
}

}  // namespace dialer
