/*
 * Assembles the Windows program and acts as both the window's and the link's event sink. The
 * constructor builds the window, the front end, the core, the background work, the exit step and
 * the list commands, then gives the core its stores and test settings. It creates the window with
 * this object as handler, reports a failed listen, accepts file drops, sends WindowCreated and
 * finally starts the optional adb link. Afterwards each override turns a callback into a core
 * event or a call on the list commands, Post hands work to the front end for the message loop, and
 * KeepJournal builds the journal store once.
 */
#include "start/win32/win32_program.h"

#include <stdexcept>
#include <utility>

#include "win32/gbk_codec.h"
#include "win32/shell_services.h"

namespace dialer::win32 {

// window_ is declared before frontEnd_, so the window object exists when the front end takes it;
// the window keeps the caller's `failed` by reference.
Win32Program::Win32Program(HINSTANCE instance, const Diagnostics& diagnostics, const bool& failed,
                           Win32ProgramOptions options)
    : diagnostics_(diagnostics),
      window_(instance, failed),
      frontEnd_(window_, boxes_, shell_, diagnostics, std::move(options.frontEnd)),
      core_(frontEnd_),
      work_(frontEnd_),
      exitStep_(core_, std::move(options.onExitStep)),
      commands_(window_, core_, shell_, diagnostics) {
  core_.UseResultsWriter(resultsWriter_);
  core_.UseTableReader(tableReader_);
  core_.UseBackgroundWork(work_);
  core_.UseFileWriter(settingsWriter_);
  if (options.tickPeriodMs > 0) core_.SetTickPeriodForTests(options.tickPeriodMs);
  if (options.pacingSeed > 0) core_.SeedPacingForTests(options.pacingSeed);
  // Only the port differs from the shared link policy.
  LinkPolicy link = kLinkPolicy;
  link.port = options.port;
  // This object is passed twice, once as WindowEvents and once as LinkEvents. A throw here
  // destroys the members built so far in reverse order.
  if (!window_.Create(core_.Rows(), *this, *this, link))
    throw std::runtime_error("the window cannot be made");
  // A listen failure reaches the core as an event instead of ending construction.
  if (const PhoneLinkServer* server = window_.Server(); !server->IsListening())
    core_.Handle(events::ListenFailed{link.port, server->ListenError()});
  // The created handler: files dropped anywhere on the window, its controls
  // included, arrive here; then the program fills 编辑框_IP.
  AcceptDroppedFiles(window_.Handle(), true);
  // The core sees WindowCreated only after drops are enabled.
  core_.Handle(events::WindowCreated{});
  // The adb link starts last, once the core holds the connections object and its setup.
  if (options.adb) {
    adb_ = std::make_unique<AdbConnections>(core_, options.adb->port);
    core_.UseAdbServer(*adb_, std::move(*options.adb));
    adb_->Start();
  }
}

// Each check guards the next, so a destroyed window or one without a server reads as not
// listening.
bool Win32Program::IsListening() {
  return window_.Exists() && window_.Server() != nullptr && window_.Server()->IsListening();
}

// A second call does nothing. The store logs through the front end and uses work_, and
// ListenSucceeded gives the core the store.
void Win32Program::KeepJournal() {
  if (journals_) return;
  journals_ = std::make_unique<SqliteJournalStore>(
      frontEnd_.DataFolder(), [this](std::u8string_view line) { frontEnd_.Diagnostic(line); },
      work_);
  core_.Handle(events::ListenSucceeded{*journals_});
}

void Win32Program::Post(std::function<void()> work) { frontEnd_.RunOnEventThread(std::move(work)); }

// The test dial reads the number field at click time and converts it from wide text to GBK. Import
// goes to the list commands rather than the core, and any other role is ignored.
void Win32Program::OnButton(ControlRole button) {
  switch (button) {
    case ControlRole::TestDialButton:
      core_.Handle(
          events::TestDialClicked{WideToGbk(window_.ControlText(ControlRole::NumberEdit))});
      return;
    case ControlRole::AddressListButton:
      core_.Handle(events::AddressListClicked{});
      return;
    case ControlRole::ImportButton:
      commands_.ImportThroughDialog();
      return;
    case ControlRole::StartButton:
      core_.Handle(events::StartClicked{});
      return;
    case ControlRole::StopButton:
      core_.Handle(events::StopClicked{});
      return;
    default:
      return;
  }
}

void Win32Program::OnTick() { core_.Handle(events::Tick{}); }

void Win32Program::OnMenuItem(std::size_t item) { commands_.RunMenuItem(item); }

void Win32Program::OnFilesDropped(const std::vector<std::filesystem::path>& paths) {
  commands_.ImportDropped(paths);
}

// Returns whatever the list commands' menu returns.
int Win32Program::ShowListMenu(bool onRow) { return commands_.ShowMenu(onRow); }

void Win32Program::OnListKey(char key) { commands_.TypeKey(key); }

void Win32Program::ClientEntered(std::string_view client) {
  core_.Handle(events::ClientEntered{client});
}

void Win32Program::DataArrived(std::string_view client, std::string_view bytes) {
  core_.Handle(events::DataArrived{client, bytes});
}

void Win32Program::ClientLeft(std::string_view client) { core_.Handle(events::ClientLeft{client}); }

}  // namespace dialer::win32
