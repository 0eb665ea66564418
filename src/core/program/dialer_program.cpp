#include "core/program/dialer_program.h"

#include <algorithm>
#include <string>

#include "core/export/results_table.h"
#include "core/link/link_policy.h"
#include "core/link/message_codec.h"
#include "core/program/event_guard.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

// The box text for 按钮2: 13 spaces, the address and CR LF, for each address.
Text AddressListText(const TextList& addresses) {
  constexpr std::string_view kIndent = "             ";
  Text text;
  for (const Text& address : addresses) text = ConcatText({text, kIndent, address, "\r\n"});
  return text;
}

}  // namespace

int DialerProgram::ListWithNotices::AppendRow() {
  const int row = rows_.AppendRow();
  frontEnd_.RowsAppended(row, 1);
  return row;
}

void DialerProgram::ListWithNotices::SetCellText(int row, int column, std::string_view text) {
  if (row < 0 || row >= rows_.RowCount() || column < 0 || column >= kColumnCount) return;
  rows_.SetCellText(row, column, text);
  journal_->RecordCell(row, column, text);
  frontEnd_.CellChanged(row, column);
}

DialerProgram::DialerProgram(FrontEnd& frontEnd, Clock clock)
    : frontEnd_(frontEnd),
      clock_(std::move(clock)),
      systemWallClock_([&frontEnd](std::int64_t seconds) { return frontEnd.LocalTime(seconds); }),
      pacer_(std::make_unique<Pacer>(PacingSettings{}, systemWallClock_, systemRandom_)) {}

void DialerProgram::Handle(const ProgramEvent& event) {
  const auto diagnostic = [this](const std::string& line) {
    frontEnd_.Diagnostic(std::u8string(line.begin(), line.end()));
  };
  GuardEvent([this, &event] { Dispatch(event); }, diagnostic);
  if (phoneListOpened_) GuardEvent([this] { RefreshPhoneList(); }, diagnostic);
  // What a handler recorded before it threw is kept too: the rows and cells
  // it changed stay changed on screen.
  GuardEvent([this] { journal_->Commit(); }, diagnostic);
}

void DialerProgram::Dispatch(const ProgramEvent& event) {
  struct Handlers {
    DialerProgram& p;
    void operator()(const events::WindowCreated&) { p.OnWindowCreated(); }
    void operator()(const events::ListenSucceeded& e) { p.OnListenSucceeded(e.journals); }
    void operator()(const events::ListenFailed& e) { p.OnListenFailed(e.port, e.reason); }
    void operator()(const events::ClientEntered& e) { p.OnClientEntered(e.client); }
    void operator()(const events::DataArrived& e) { p.OnDataArrived(e.client, e.bytes); }
    void operator()(const events::ClientLeft& e) { p.OnClientLeft(e.client); }
    void operator()(const events::Tick&) { p.OnTick(); }
    void operator()(const events::TestDialClicked& e) { p.OnTestDialClicked(e.typedNumber); }
    void operator()(const events::AddressListClicked&) { p.OnAddressListClicked(); }
    void operator()(const events::StartClicked&) { p.OnStartClicked(); }
    void operator()(const events::StopClicked&) { p.OnStopClicked(); }
    void operator()(const events::NumberFileChosen& e) { p.OnNumberFileChosen(e.path); }
    void operator()(const events::FilesDropped& e) { p.OnFilesDropped(e.paths); }
    void operator()(const events::MenuChosen& e) { p.OnMenuCommand(e.command, e.row); }
    void operator()(const events::ListKey& e) { p.OnListKey(e.key, e.selectedRow); }
    void operator()(const events::ExportWritten& e) { p.OnExportWritten(e.outcome); }
    void operator()(const events::Exit&) { p.OnExit(); }
    void operator()(const events::AdbConnected& e) { p.OnAdbConnected(e.id); }
    void operator()(const events::AdbBytes& e) { p.OnAdbBytes(e.id, e.bytes); }
    void operator()(const events::AdbClosed& e) { p.OnAdbClosed(e.id); }
    void operator()(const events::AdbTick& e) { p.OnAdbTick(e.now); }
    void operator()(const events::TableReadDone& e) { p.OnTableReadDone(e.read); }
    void operator()(const events::ImportProgressDue& e) { p.OnImportProgressDue(e.import); }
    void operator()(const events::TextReadDone& e) { p.OnTextReadDone(e.read); }
    void operator()(const events::RepeatCheckDue&) { p.OnRepeatCheckDue(); }
  };
  std::visit(Handlers{*this}, event);
}

void DialerProgram::OnWindowCreated() {
  const TextList addresses = AddressesForPhone(frontEnd_.LocalAddresses());
  // A PC without an address still gets its window, with the box left empty.
  frontEnd_.SetAddressText(addresses.empty() ? std::string_view() : addresses.front());
  LoadLabels();
  LoadPacingSettings();
  teamMode_ = settingsFile_.Settings().severalPhones;
}

DialerProgram::Connection* DialerProgram::Find(std::string_view client) {
  for (Connection& connection : connections_)
    if (connection.client == client) return &connection;
  return nullptr;
}

std::vector<Text> DialerProgram::OpenConnections() const {
  std::vector<Text> clients;
  for (const Connection& connection : connections_) clients.push_back(connection.client);
  return clients;
}

void DialerProgram::OnClientEntered(std::string_view client) {
  connections_.push_back(Connection{Text(client), ReportStream()});
  // The newest connection is the phone: a phone that reconnects takes over.
  phoneClient_ = client;
  if (teamMode_) TeamClientEntered(client);
  ShowLinkBox(texts::kPhoneConnected);
}

void DialerProgram::OnDataArrived(std::string_view client, std::string_view bytes) {
  Connection* connection = Find(client);
  const long long callEndsBefore = tracker_.CallEnds();
  std::vector<StatusCode> codes;
  if (connection != nullptr) {
    codes = connection->reports.Feed(bytes);
  } else {
    codes = DecodeStatusCodes(bytes);
  }
  ApplyReports(client, codes, callEndsBefore);
}

void DialerProgram::ApplyReports(std::string_view client, const std::vector<StatusCode>& codes,
                                 long long callEndsBefore) {
  tracker_.ApplyCodes(codes);
  // The status label shows the latest report of any phone.
  if (teamMode_) {
    frontEnd_.SetStatusText(tracker_.Label());
    TeamReports(client, codes);
    ShowDialingText();
    return;
  }
  NoteReports(codes, callEndsBefore);
  frontEnd_.SetStatusText(tracker_.Label());
  ShowDialingText();
  // The phone reported on the dial it took: that dial reached it.
  if (!codes.empty() && latestDial_.client == client) latestDial_.answered = true;
}

void DialerProgram::OnClientLeft(std::string_view client) {
  const auto gone = std::find_if(connections_.begin(), connections_.end(),
                                 [client](const Connection& c) { return c.client == client; });
  if (gone != connections_.end()) connections_.erase(gone);

  if (teamMode_) TeamClientLeft(client);
  if (!teamMode_ && !latestDial_.answered && latestDial_.client == client) {
    // Written into a connection that is gone before the phone said anything of
    // it: it may never have arrived. The next tick sends it to the phone.
    latestDial_.answered = true;
    dialer_.RedialLatest();
    // Paused and counted when it first went out.
    resendOwed_ = true;
    RecordPlace();
    frontEnd_.Diagnostic(u8"dial to row " + Utf8Of(std::to_string(dialer_.RowCursor())) +
                         u8" owed again: " + Utf8Of(client) + u8" closed before reporting on it");
  }
  // A stray connection that closes (a scan, a second device) must not cut off
  // the phone that is still connected.
  if (phoneClient_ == client && !connections_.empty()) {
    phoneClient_ = connections_.back().client;
    frontEnd_.Diagnostic(u8"dialling now goes to " + Utf8Of(phoneClient_));
  }
  ShowDialingText();
  ShowLinkBox(texts::kPhoneDisconnected);
}

void DialerProgram::ShowLinkBox(std::string_view text) {
  // Boxes stacked on boxes nest event loops without end: a device that
  // connects and closes in a loop used to pile them up until the stack ran
  // out. One box tells the latest state instead.
  linkBox_.latest = text;
  if (linkBox_.open) {
    if (frontEnd_.ChangeOpenMessage(text)) linkBox_.shown = text;
    return;
  }
  linkBox_.open = true;
  linkBox_.shown = text;
  for (;;) {
    ShowBox(linkBox_.shown, MessageButtons::Ok, texts::kDefaultMessageTitle);
    // A box that could not change its text leaves the latest news untold.
    if (linkBox_.latest == linkBox_.shown) break;
    linkBox_.shown = linkBox_.latest;
  }
  linkBox_.open = false;
}

MessageResult DialerProgram::ShowBox(std::string_view text, MessageButtons buttons,
                                     std::string_view title) {
  journal_->Commit();
  return frontEnd_.ShowMessage(text, buttons, title);
}

std::u8string DialerProgram::Utf8Of(std::string_view gbk) {
  const std::string utf8 =
      GbkToUtf8(gbk, [this](std::string_view pairs) { return frontEnd_.GbkPairsToUtf16(pairs); });
  return std::u8string(utf8.begin(), utf8.end());
}

bool DialerProgram::SendDial(std::string_view number) {
  if (IsAdbPhone(phoneClient_)) return adbLink_->Dial(phoneClient_, number);
  return frontEnd_.SendToClient(phoneClient_, DialCommand(number));
}

void DialerProgram::OnTick() {
  if (teamMode_) return TeamTick();
  // A row's end draws the pause before the next dial, so the row is finished
  // here and the dial asked about before the batch's tick may send it.
  if (dialer_.FinishCall(tracker_.CallEnds(), list_)) {
    pacer_->OnRowFinished();
    RecordPlace();
  }
  if (dialer_.DialOwed() && RowLeftToDial()) {
    const PaceDecision pace = pacer_->Decide(OwedDialKind());
    if (pace.state == PaceState::CapReached) {
      StopForCap(pace.dialsToday);
      return;
    }
    if (pace.state != PaceState::Dial) {
      ShowDialingText();
      return;
    }
  }
  const DialKind kind = OwedDialKind();
  bool undialable = false;
  const BatchDialer::Sender send = [this, kind, &undialable](std::string_view number) {
    if (PhoneCannotDial(phoneClient_, number)) {
      undialable = true;
      return false;
    }
    if (!SendDial(number)) return false;
    latestDial_.client = phoneClient_;
    latestDial_.answered = false;
    resendOwed_ = false;
    pacer_->OnDialSent(kind);
    RecordDailyCount();
    return true;
  };
  BatchDialer::TickResult result = dialer_.Tick(tracker_.CallEnds(), list_, send);
  // Each pass marks one more row, so this ends at the list's end at the latest.
  while (undialable) {
    undialable = false;
    PassOverUndialable(dialer_.RowCursor(), phoneClient_);
    result = dialer_.Tick(tracker_.CallEnds(), list_, send);
  }
  if (result.dialledRow >= 0) NoteDial(result.dialledRow);
  RecordPlace();
  if (result.passedFrom >= 0)
    frontEnd_.Diagnostic(Utf8Of("passed over rows " + std::to_string(result.passedFrom) + " to " +
                                std::to_string(result.passedTo - 1)));
  if (result.dialledRow >= 0) {
    // The list follows the batch only while the user watches it: one who
    // scrolled away to work elsewhere in the list is not pulled back.
    if (frontEnd_.IsRowVisible(followRow_)) frontEnd_.ShowRow(result.dialledRow);
    followRow_ = result.dialledRow;
  }
  ShowDialingText();
}

void DialerProgram::OnTestDialClicked(std::string_view typedNumber) {
  // The number goes out as typed: no check, no trimming.
  SendDial(typedNumber);
}

void DialerProgram::OnAddressListClicked() {
  const TextList addresses = AddressesForPhone(frontEnd_.LocalAddresses());
  ShowBox(AddressListText(addresses), MessageButtons::OkCancel, texts::kAddressListTitle);
}

void DialerProgram::OnListenFailed(std::uint16_t port, std::string_view reason) {
  // Nothing for the user: the window still imports and shows lists, and a
  // copy already running (the usual cause) has the phone.
  frontEnd_.Diagnostic(Utf8Of(ListenFailedLine(port, reason)));
}

void DialerProgram::SetTimerPeriod(int milliseconds) {
  // Setting the period it already has must not shift the ticks' rhythm.
  if (milliseconds == timerPeriod_) return;
  timerPeriod_ = milliseconds;
  frontEnd_.SetTimerPeriod(milliseconds);
}

void DialerProgram::OnStartClicked() {
  // A call that ended while stopped finishes its row now: the first dial
  // after 开始 goes out without a pause.
  if (dialer_.FinishCall(tracker_.CallEnds(), list_)) RecordPlace();
  SwitchMode();
  ForEachPacer([](Pacer& pacer) { pacer.OnStart(); });
  if (teamMode_) {
    SetTimerPeriod(tickPeriod_);
    // Every connected phone at its cap: the box, and nothing dialled.
    TeamTick();
    return;
  }
  if (dialer_.DialOwed() && RowLeftToDial()) {
    const PaceDecision pace = pacer_->Decide(OwedDialKind());
    if (pace.state == PaceState::CapReached) {
      StopForCap(pace.dialsToday);
      return;
    }
  }
  SetTimerPeriod(tickPeriod_);
  ShowDialingText();
}

void DialerProgram::OnStopClicked() {
  SetTimerPeriod(0);
  ForEachPacer([](Pacer& pacer) { pacer.OnStop(); });
  ShowDialingText();
}

void DialerProgram::OnNumberFileChosen(const std::filesystem::path& path) {
  lastChosenFile_ = path;
  QueueImports({path});
}

void DialerProgram::ImportTextFile(const std::filesystem::path& path) {
  const int first = rows_.RowCount();
  NumberText text = ReadNumberFile(
      path, [this](const std::filesystem::path& file) { return frontEnd_.OpenForReading(file); },
      [this](std::u16string_view units) { return frontEnd_.Utf16ToGbk(units); });
  TextImported(path, first, RecordedWhileAppended(first, std::move(text)));
}

void DialerProgram::TextImported(const std::filesystem::path& path, int first, int added) {
  if (added > 0) {
    importFolder_ = path.parent_path();
    frontEnd_.RowsAppended(first, added);
  } else {
    frontEnd_.Diagnostic(u8"no rows from " + path.u8string() +
                         u8": missing, not a regular file, unreadable or empty");
  }
}

int DialerProgram::AppendRecorded(int first, TextRead read) {
  // As RecordedWhileAppended: the journal first, then the rows; the lines
  // were found on the worker.
  journal_->RecordImport(first, std::string_view(read.lined.bytes.data.get(), read.end));
  return rows_.AppendLines(std::move(read.lined));
}

bool DialerProgram::LargeFile(const std::filesystem::path& path) const {
  // A small file is read at once: a worker would only make it later.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return !error && size >= readOnWorkerBytes_;
}

int DialerProgram::RecordedWhileAppended(int first, NumberText text) {
  // The journal keeps the text before the rows are shown, so that no row is
  // ever shown that a restart would not bring back.
  const std::string_view bytes(text.bytes.data.get(), text.end);
  if (!bytes.empty()) journal_->RecordImport(first, bytes);
  return rows_.AppendNumberText(std::move(text));
}

void DialerProgram::OnFilesDropped(const std::vector<std::filesystem::path>& paths) {
  QueueImports(paths);
}

void DialerProgram::OnMenuCommand(MenuCommand command, int row) {
  switch (command) {
    case MenuCommand::Mark:
      OnMarkChosen(row);
      return;
    case MenuCommand::Copy:
      OnCopyChosen(row);
      return;
    case MenuCommand::StartHere:
      OnStartHereChosen(row);
      return;
    case MenuCommand::Export:
      OnExportChosen();
      return;
    case MenuCommand::RedialLabel:
      OnRedialLabelChosen(row);
      return;
    case MenuCommand::DoNotCall:
      OnDoNotCallChosen(row);
      return;
    case MenuCommand::PacingSettings:
      OnPacingSettingsChosen();
      return;
    case MenuCommand::PhoneList:
      phoneListOpened_ = true;
      phoneListShown_.clear();
      frontEnd_.OpenPhoneList();
      return;
  }
}

void DialerProgram::OnMarkChosen(int selectedRow) {
  list_.SetCellText(selectedRow, MarkColumn, texts::kRowMark);
}

void DialerProgram::OnCopyChosen(int selectedRow) {
  frontEnd_.SetClipboardText(rows_.CellText(selectedRow, NumberColumn));
}

void DialerProgram::OnStartHereChosen(int row) {
  if (teamMode_) return TeamStartHere(row);
  if (!dialer_.StartFrom(row, tracker_.CallEnds(), list_)) return;
  // The dial given up on is not sent again when its connection closes.
  latestDial_ = LatestDial{};
  resendOwed_ = false;
  pacer_->OnStartHere();
  followRow_ = row;
  RecordPlace();
  ShowDialingText();
  frontEnd_.Diagnostic(Utf8Of("batch goes on from row " + std::to_string(dialer_.RowCursor()) +
                              ", chosen on row " + std::to_string(row)));
}

void DialerProgram::OnExit() {
  Text().swap(phoneClient_);
  tracker_.Release();
}

}  // namespace dialer
