// Several phones on one list: every phone connected dials at once, each
// claiming the next row no other phone holds. A phone is its address (TCP)
// or its serial (adb); its newest connection is its link.
#include <algorithm>
#include <string>

#include "core/link/message_codec.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {

Text DialerProgram::PhoneIdOf(std::string_view client) const {
  // An adb serial may itself hold a colon (a phone paired over Wi-Fi).
  if (IsAdbPhone(client)) return Text(client);
  const std::size_t colon = client.rfind(':');
  return Text(colon == std::string_view::npos ? client : client.substr(0, colon));
}

DialerProgram::TeamPhone* DialerProgram::TeamPhoneOf(std::string_view client) {
  for (const auto& phone : phones_)
    if (!phone->client.empty() && phone->client == client) return phone.get();
  return nullptr;
}

DialerProgram::TeamPhone& DialerProgram::TeamPhoneWithId(std::string_view id) {
  for (const auto& phone : phones_)
    if (phone->id == id) return *phone;
  auto phone = std::make_unique<TeamPhone>();
  phone->id = id;
  phone->pacer = std::make_unique<Pacer>(settingsFile_.Settings(), *wallClock_, *random_);
  for (const auto& [earlier, count] : earlierPhoneCounts_)
    if (earlier == id) phone->pacer->Restore(count);
  phone->recordedCount = phone->pacer->Count();
  phones_.push_back(std::move(phone));
  return *phones_.back();
}

void DialerProgram::ForEachPacer(const std::function<void(Pacer&)>& action) {
  action(*pacer_);
  for (const auto& phone : phones_) action(*phone->pacer);
}

void DialerProgram::TeamClientEntered(std::string_view client) {
  // A phone that reconnects takes its own place back, its row with it.
  TeamPhone& phone = TeamPhoneWithId(PhoneIdOf(client));
  phone.client = client;
}

void DialerProgram::TeamClientLeft(std::string_view client) {
  const Text id = PhoneIdOf(client);
  for (const auto& phone : phones_) {
    if (phone->id != id) continue;
    if (phone->row >= 0 && phone->dialClient == client) ReleaseTeamRow(*phone, "its link closed");
    if (phone->client != client) return;
    // A second connection from the phone's address that closes (a scan, a
    // stray) leaves the phone on the newest one still open.
    phone->client.clear();
    for (const Connection& connection : connections_)
      if (PhoneIdOf(connection.client) == id) phone->client = connection.client;
    return;
  }
}

void DialerProgram::ReleaseTeamRow(TeamPhone& phone, std::string_view why) {
  const int row = phone.row;
  phone.row = -1;
  journal_->RecordClaimOver(row);
  if (phone.offHook) {
    // The call was up: whether it was answered nobody can tell, and calling
    // the person again unasked would be the worse mistake.
    team_.Interrupt(row, list_);
    frontEnd_.Diagnostic(u8"row " + Utf8Of(std::to_string(row)) + u8" interrupted: " +
                         Utf8Of(phone.id) + u8" " + Utf8Of(why));
  } else {
    // The dial may never have reached the phone: the next free phone dials it.
    team_.GiveBack(row, true);
    frontEnd_.Diagnostic(u8"row " + Utf8Of(std::to_string(row)) + u8" goes back: " +
                         Utf8Of(phone.id) + u8" " + Utf8Of(why));
  }
  RecordPlace();
  ShowDialingText();
}

void DialerProgram::TeamReports(std::string_view client, const std::vector<StatusCode>& codes) {
  // What an older connection of a phone says (one left behind by a
  // reconnect) is not about the dial it holds.
  TeamPhone* phone = TeamPhoneOf(client);
  if (phone == nullptr) {
    for (const auto& candidate : phones_)
      if (candidate->row >= 0 && candidate->dialClient == client) phone = candidate.get();
    if (phone == nullptr) return;
  }
  if (codes.empty()) {
    phone->tracker.ApplyCodes(codes);
    return;
  }
  phone->reported = true;
  phone->silent = false;
  bool timesChanged = false;
  // A code at a time: the end of a call from before the dial, reported in
  // the same read as the new call's start, is not the new call's end.
  for (StatusCode code : codes) {
    phone->tracker.ApplyCodes({code});
    if (phone->row < 0) continue;
    if (code == StatusCode::Outgoing || code == StatusCode::InCall) phone->offHook = true;
    if (code == StatusCode::InCall && times_.Of(phone->row).inCall == 0) {
      times_.SetInCall(phone->row, clock_());
      timesChanged = true;
    }
    if (phone->tracker.CallEnds() <= phone->callEndsAtDial) continue;
    // Only a call seen up after the dial ends its row.
    if (!phone->offHook) {
      phone->callEndsAtDial = phone->tracker.CallEnds();
      continue;
    }
    FinishTeamRow(*phone);
    return;
  }
  if (timesChanged) journal_->RecordTimes(phone->row, times_.Of(phone->row));
}

void DialerProgram::FinishTeamRow(TeamPhone& phone) {
  const int row = phone.row;
  phone.row = -1;
  times_.SetEnded(row, clock_());
  journal_->RecordTimes(row, times_.Of(row));
  journal_->RecordClaimOver(row);
  team_.Finish(row, list_);
  phone.pacer->OnRowFinished();
  RecordPlace();
  ShowDialingText();
}

bool DialerProgram::TeamSend(const TeamPhone& phone, std::string_view number) {
  if (IsAdbPhone(phone.client)) return adbLink_ && adbLink_->Dial(phone.client, number);
  return frontEnd_.SendToClient(phone.client, DialCommand(number));
}

void DialerProgram::TeamTick() {
  const std::int64_t now = wallClock_->NowMilliseconds();
  for (const auto& phone : phones_) {
    if (phone->row < 0 || phone->reported || now - phone->dialledAtMs < kSilentPhoneMs) continue;
    phone->silent = true;
    ReleaseTeamRow(*phone, "reported nothing within 15 s of its dial");
  }
  team_.PassOver(list_);
  bool rowsLeft = team_.RowLeft(list_);
  // Phones take their turns in the order they first connected.
  for (std::size_t i = 0; rowsLeft && i < phones_.size(); ++i) rowsLeft = TeamTurn(*phones_[i]);
  // The cap stops the batch once no connected phone may dial today.
  int connected = 0;
  int capped = 0;
  int dialsToday = 0;
  for (const auto& phone : phones_) {
    if (phone->client.empty()) continue;
    ++connected;
    if (phone->capped) ++capped;
    dialsToday = std::max(dialsToday, phone->pacer->Count().dials);
  }
  if (rowsLeft && connected > 0 && capped == connected) {
    StopForCap(dialsToday);
    return;
  }
  ShowDialingText();
}

bool DialerProgram::TeamTurn(TeamPhone& phone) {
  phone.capped = false;
  if (phone.client.empty() || phone.silent || phone.row >= 0) return true;
  if (!team_.RowLeft(list_)) return false;
  const DialKind kind = team_.NextResent(list_) ? DialKind::Resent : DialKind::Next;
  const PaceDecision pace = phone.pacer->Decide(kind);
  if (pace.state == PaceState::CapReached) phone.capped = true;
  if (pace.state != PaceState::Dial) return true;
  const TeamDialer::Claim claim = team_.Take(list_);
  if (claim.row < 0) return false;
  // The claim is kept before the dial goes out: a program killed in between
  // gives the row back rather than losing it or dialling it twice.
  list_.SetCellText(claim.row, PhoneColumn, phone.id);
  journal_->RecordClaim(claim.row, phone.id);
  RecordPlace();
  journal_->Commit();
  const Text number = rows_.CellText(claim.row, NumberColumn);
  if (!TeamSend(phone, number)) {
    journal_->RecordClaimOver(claim.row);
    team_.GiveBack(claim.row, claim.resent);
    // Given back marked, it is claimed no more.
    if (PhoneCannotDial(phone.client, number)) PassOverUndialable(claim.row, phone.client);
    return true;
  }
  team_.Dialled(claim.row, list_);
  teamStarted_ = true;
  phone.row = claim.row;
  phone.dialClient = phone.client;
  phone.callEndsAtDial = phone.tracker.CallEnds();
  phone.offHook = false;
  phone.reported = false;
  phone.dialledAtMs = wallClock_->NowMilliseconds();
  phone.pacer->OnDialSent(claim.resent ? DialKind::Resent : DialKind::Next);
  RecordPhoneCount(phone);
  NoteDial(claim.row);
  latestTeamRow_ = claim.row;
  if (frontEnd_.IsRowVisible(followRow_)) frontEnd_.ShowRow(claim.row);
  followRow_ = claim.row;
  return true;
}

void DialerProgram::RecordPhoneCount(TeamPhone& phone) {
  const DailyCount count = phone.pacer->Count();
  if (count == phone.recordedCount) return;
  phone.recordedCount = count;
  journal_->RecordPhoneCount(phone.id, count);
}

void DialerProgram::TeamStartHere(int row) {
  if (!team_.StartFrom(row, list_)) return;
  ForEachPacer([](Pacer& pacer) { pacer.OnStartHere(); });
  followRow_ = row;
  RecordPlace();
  ShowDialingText();
  frontEnd_.Diagnostic(Utf8Of("the phones go on from row " + std::to_string(team_.Place()) +
                              ", chosen on row " + std::to_string(row)));
}

void DialerProgram::TeamRedial(int row) {
  if (!team_.StartPass(row, list_)) return;
  ForEachPacer([](Pacer& pacer) { pacer.OnRedial(); });
  followRow_ = team_.Place();
  RecordPlace();
  ShowDialingText();
  frontEnd_.Diagnostic(Utf8Of("redial pass of the phones from row " +
                              std::to_string(team_.Place()) + ", chosen on row " +
                              std::to_string(row)));
}

Text DialerProgram::TeamDialingText() const {
  // The call placed last while it is up; else what the phones wait for, the
  // phone that dials soonest first.
  for (const auto& phone : phones_)
    if (phone->row >= 0 && phone->row == latestTeamRow_) return DialingLabelText(list_, phone->row);
  for (const auto& phone : phones_)
    if (phone->row >= 0) return DialingLabelText(list_, phone->row);
  if (timerPeriod_ == 0 || !team_.RowLeft(list_)) return {};
  Text waiting;
  for (const auto& phone : phones_) {
    if (phone->client.empty() || phone->silent) continue;
    const PaceDecision pace = phone->pacer->Decide(DialKind::Next);
    if (pace.state == PaceState::Dial) return {};
    if (waiting.empty()) waiting = pace.Label();
  }
  return waiting;
}

std::vector<DialerProgram::PhoneView> DialerProgram::Phones() const {
  std::vector<PhoneView> views;
  for (const auto& phone : phones_) {
    PhoneView view;
    view.phone = phone->id;
    view.connected = !phone->client.empty();
    view.state = phone->tracker.Label();
    view.row = phone->row;
    view.dialsToday = phone->pacer->Count().dials;
    if (phone->silent)
      view.waiting = Text(texts::kPhoneSilent);
    else if (phone->row < 0 && view.connected && timerPeriod_ > 0)
      view.waiting = phone->pacer->Decide(DialKind::Next).Label();
    views.push_back(std::move(view));
  }
  return views;
}

std::vector<TextList> DialerProgram::PhoneListRows() const {
  const auto rowText = [this](int row) {
    if (row < 0) return Text();
    const Text name = rows_.CellText(row, NameColumn);
    const Text number = rows_.CellText(row, NumberColumn);
    return name.empty() ? number : ConcatText({name, " ", number});
  };
  // Under the caption 状态 the label's own head says nothing more.
  const auto stateText = [](std::string_view label) {
    if (label.starts_with(texts::kStatusHead)) label.remove_prefix(texts::kStatusHead.size());
    return Text(label);
  };
  std::vector<TextList> rows;
  if (!teamMode_) {
    if (phoneClient_.empty()) return rows;
    const bool callUp =
        dialer_.BatchStarted() && !dialer_.DialOwed() && !dialer_.CallEnded(tracker_.CallEnds());
    rows.push_back({PhoneIdOf(phoneClient_), stateText(tracker_.Label()),
                    rowText(callUp ? dialer_.RowCursor() : -1), IntToText(pacer_->Count().dials),
                    callUp ? Text() : dialingText_});
    return rows;
  }
  for (const PhoneView& phone : Phones()) {
    const Text state = phone.connected ? stateText(phone.state) : Text(texts::kPhoneNotConnected);
    rows.push_back(
        {phone.phone, state, rowText(phone.row), IntToText(phone.dialsToday), phone.waiting});
  }
  return rows;
}

void DialerProgram::RefreshPhoneList() {
  std::vector<TextList> rows = PhoneListRows();
  if (rows == phoneListShown_) return;
  phoneListShown_ = std::move(rows);
  frontEnd_.ShowPhoneList(phoneListShown_);
}

void DialerProgram::SwitchMode() {
  const bool wanted = settingsFile_.Settings().severalPhones;
  if (wanted == teamMode_) return;
  if (wanted) {
    // Not while the batch waits for the call of its dial.
    if (dialer_.BatchStarted() && !dialer_.DialOwed() && !dialer_.CallEnded(tracker_.CallEnds()))
      return;
    std::set<int> back;
    // A pass's row owed again had its label cleared by its own dial.
    if (!dialer_.Pass().empty() && BatchDialer::DialsRow(list_, dialer_.RowCursor()))
      back.insert(dialer_.RowCursor());
    team_.PlaceAt(dialer_.RowCursor(), list_, dialer_.Pass(), back);
    teamStarted_ = dialer_.BatchStarted();
  } else {
    if (!team_.Held().empty()) return;
    int row = team_.Place();
    if (!team_.Back().empty()) row = std::min(row, *team_.Back().begin());
    dialer_.PlaceAt(row, list_, team_.Pass());
    latestDial_ = LatestDial{};
    resendOwed_ = false;
  }
  teamMode_ = wanted;
  for (const auto& phone : phones_) phone->client.clear();
  // The connections open now are the team's phones.
  if (teamMode_)
    for (const Connection& connection : connections_) TeamClientEntered(connection.client);
  frontEnd_.Diagnostic(teamMode_ ? u8"several phones dial the list from now on"
                                 : u8"the newest phone dials the list from now on");
  RecordPlace();
}

}  // namespace dialer
