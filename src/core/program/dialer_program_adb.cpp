// The adb link in the program: its phones connect, report and drop as TCP
// phones do, under their serials; what only it can tell (a call over without
// ever being active) finishes the batch's row as unanswered.
#include <algorithm>
#include <string>

#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {

void DialerProgram::UseAdbServer(adb::ServerConnections& connections, adb::AdbServerSetup setup) {
  adbLink_ = std::make_unique<adb::AdbLink>(connections);
  adbLink_->SetHangUpAfterSeconds(hangUpAfterSeconds_);
  adbSetup_ = std::move(setup);
}

void DialerProgram::SetHangUpAfterSeconds(int seconds) {
  hangUpAfterSeconds_ = seconds;
  if (adbLink_) adbLink_->SetHangUpAfterSeconds(seconds);
}

bool DialerProgram::IsAdbPhone(std::string_view client) const {
  return std::find(adbPhones_.begin(), adbPhones_.end(), client) != adbPhones_.end();
}

void DialerProgram::OnAdbConnected(std::uint64_t id) {
  if (!adbLink_) return;
  adbLink_->OnConnected(id);
  TakeAdbEvents();
}

void DialerProgram::OnAdbBytes(std::uint64_t id, std::string_view bytes) {
  if (!adbLink_) return;
  adbLink_->OnBytes(id, bytes);
  TakeAdbEvents();
}

void DialerProgram::OnAdbClosed(std::uint64_t id) {
  if (!adbLink_) return;
  adbLink_->OnClosed(id);
  TakeAdbEvents();
}

void DialerProgram::OnAdbTick(std::int64_t now) {
  if (!adbLink_) return;
  adbLink_->OnTick(now);
  TakeAdbEvents();
}

void DialerProgram::TakeAdbEvents() {
  for (adb::LinkEvent& event : adbLink_->TakeEvents()) adbEvents_.push_back(std::move(event));
  while (!adbEvents_.empty()) {
    const adb::LinkEvent event = std::move(adbEvents_.front());
    adbEvents_.pop_front();
    OnAdbEvent(event);
  }
}

void DialerProgram::OnAdbEvent(const adb::LinkEvent& event) {
  using Kind = adb::LinkEventKind;
  const std::string_view serial = event.serial;
  switch (event.kind) {
    case Kind::ServerUnreachable:
      StartAdbServer();
      return;
    case Kind::PhoneConnected:
      // Told once per connection; a second word of it would count the phone twice.
      if (IsAdbPhone(serial)) return;
      adbPhones_.emplace_back(serial);
      OnClientEntered(serial);
      return;
    case Kind::PhoneUnauthorized:
      ShowLinkBox(texts::kAllowUsbDebugging);
      return;
    case Kind::PhoneDropped: {
      const auto gone = std::find(adbPhones_.begin(), adbPhones_.end(), serial);
      if (gone == adbPhones_.end()) return;
      adbPhones_.erase(gone);
      OnClientLeft(serial);
      return;
    }
    case Kind::Report:
      ApplyReports(serial, {event.code}, tracker_.CallEnds());
      return;
    case Kind::CallOverNeverActive:
      OnAdbCallOver(serial);
      return;
    case Kind::DialNotSent:
      OnAdbDialLost(serial, "refused");
      return;
    case Kind::DialNotTaken:
      OnAdbDialLost(serial, "never went off-hook");
      return;
    case Kind::Diagnostic:
      frontEnd_.Diagnostic(u8"adb " + Utf8Of(serial) + u8": " + Utf8Of(event.text));
      return;
  }
}

void DialerProgram::StartAdbServer() {
  // Once per run: a server that dies later is the user's to restart, and the
  // link keeps knocking quietly until one answers.
  if (adbStartTried_) return;
  adbStartTried_ = true;
  const std::vector<std::string> arguments = adb::StartServerArguments(adbSetup_.port);
  for (const std::filesystem::path& candidate : adb::AdbCandidates(adbSetup_.places)) {
    if (!frontEnd_.StartProgram(candidate, arguments)) continue;
    frontEnd_.Diagnostic(u8"adb server started with " + candidate.u8string());
    return;
  }
  frontEnd_.Diagnostic(u8"no adb server and no adb to start one: phones connect over TCP only");
}

void DialerProgram::OnAdbCallOver(std::string_view serial) {
  if (teamMode_) {
    TeamPhone* phone = TeamPhoneOf(serial);
    if (phone == nullptr || phone->row < 0) return;
    if (rows_.CellText(phone->row, MarkColumn).empty())
      list_.SetCellText(phone->row, MarkColumn, labels_.Of(3));
    phone->tracker.CountCallOver();
    FinishTeamRow(*phone);
    return;
  }
  // Only the batch's own call finishes a row; a test dial's call is the
  // user's, and a row already finished is not finished twice.
  if (latestDial_.client != serial || dialer_.DialOwed() || dialer_.CallEnded(tracker_.CallEnds()))
    return;
  const int row = dialer_.RowCursor();
  if (rows_.CellText(row, MarkColumn).empty()) list_.SetCellText(row, MarkColumn, labels_.Of(3));
  const long long callEndsBefore = tracker_.CallEnds();
  tracker_.CountCallOver();
  NoteReports({}, callEndsBefore);
}

void DialerProgram::OnAdbDialLost(std::string_view serial, std::string_view why) {
  if (teamMode_) {
    TeamPhone* phone = TeamPhoneOf(serial);
    if (phone != nullptr && phone->row >= 0 && !phone->offHook) ReleaseTeamRow(*phone, why);
    return;
  }
  if (latestDial_.client != serial || latestDial_.answered) return;
  latestDial_.answered = true;
  dialer_.RedialLatest();
  RecordPlace();
  frontEnd_.Diagnostic(u8"dial to row " + Utf8Of(std::to_string(dialer_.RowCursor())) +
                       u8" owed again: " + Utf8Of(serial) + u8" " + Utf8Of(why));
}

}  // namespace dialer
