#include "start/win32/win32_program.h"

#include <stdexcept>
#include <utility>

#include "core/program/event_guard.h"
#include "win32/gbk_codec.h"
#include "win32/shell_services.h"

namespace dialer::win32 {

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
  core_.UseBackgroundWork(work_);
  if (options.tickPeriodMs > 0) core_.SetTickPeriodForTests(options.tickPeriodMs);
  LinkPolicy link = kLinkPolicy;
  link.port = options.port;
  if (!window_.Create(core_.Rows(), *this, *this, link))
    throw std::runtime_error("the window cannot be made");
  if (const PhoneLinkServer* server = window_.Server(); !server->IsListening())
    Guarded([this, &link, server] { core_.OnListenFailed(link.port, server->ListenError()); });
  // The created handler: files dropped anywhere on the window, its controls
  // included, arrive here; then the program fills 编辑框_IP.
  AcceptDroppedFiles(window_.Handle(), true);
  Guarded([this] { core_.OnWindowCreated(); });
}

bool Win32Program::IsListening() {
  return window_.Exists() && window_.Server() != nullptr && window_.Server()->IsListening();
}

void Win32Program::KeepJournal() {
  if (journals_) return;
  journals_ = std::make_unique<SqliteJournalStore>(
      frontEnd_.DataFolder(), [this](std::u8string_view line) { frontEnd_.Diagnostic(line); },
      work_);
  Guarded([this] { core_.OnListenSucceeded(*journals_); });
}

void Win32Program::Post(std::function<void()> work) { frontEnd_.RunOnEventThread(std::move(work)); }

// No exception may leave the window procedure: each handler's call into the
// core ends here when it throws.
template <typename Work>
void Win32Program::Guarded(Work&& work) {
  GuardEvent(std::forward<Work>(work), [this](std::string_view line) { diagnostics_.Write(line); });
}

void Win32Program::OnButton(ControlRole button) {
  Guarded([this, button] {
    switch (button) {
      case ControlRole::TestDialButton:
        core_.OnTestDialClicked(WideToGbk(window_.ControlText(ControlRole::NumberEdit)));
        return;
      case ControlRole::AddressListButton:
        core_.OnAddressListClicked();
        return;
      case ControlRole::ImportButton:
        commands_.ImportThroughDialog();
        return;
      case ControlRole::StartButton:
        core_.OnStartClicked();
        return;
      case ControlRole::StopButton:
        core_.OnStopClicked();
        return;
      default:
        return;
    }
  });
}

void Win32Program::OnTick() {
  Guarded([this] { core_.OnTick(); });
}

void Win32Program::OnMenuItem(std::size_t item) {
  Guarded([this, item] { commands_.RunMenuItem(item); });
}

void Win32Program::OnFilesDropped(const std::vector<std::filesystem::path>& paths) {
  Guarded([this, &paths] { commands_.ImportDropped(paths); });
}

int Win32Program::ShowListMenu(bool onRow) { return commands_.ShowMenu(onRow); }

void Win32Program::OnListKey(char key) {
  Guarded([this, key] { commands_.TypeKey(key); });
}

void Win32Program::ClientEntered(std::string_view client) {
  Guarded([this, client] { core_.OnClientEntered(client); });
}

void Win32Program::DataArrived(std::string_view client, std::string_view bytes) {
  Guarded([this, client, bytes] { core_.OnDataArrived(client, bytes); });
}

void Win32Program::ClientLeft(std::string_view client) {
  Guarded([this, client] { core_.OnClientLeft(client); });
}

}  // namespace dialer::win32
