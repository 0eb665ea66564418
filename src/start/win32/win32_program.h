// The Windows program put together: the core, the front end that carries out
// what it asks, the window and its list commands. Members are built in the
// order written and gone in reverse: the exit step runs before the core goes,
// once the window (which a normal end has destroyed already) is no more.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/link/link_policy.h"
#include "core/program/dialer_program.h"
#include "core/program/exit_step.h"
#include "store/results_file_writer.h"
#include "store/safe_whole_file_writer.h"
#include "store/sqlite_journal.h"
#include "win32/adb_connections.h"
#include "store/xlsx_list_reader.h"
#include "win32/diagnostics.h"
#include "win32/main_window.h"
#include "win32/message_boxes.h"
#include "win32/number_list_commands.h"
#include "win32/phone_link_server.h"
#include "win32/shell_services.h"
#include "win32/win32_front_end.h"

namespace dialer::win32 {

struct Win32ProgramOptions {
  // The phone link's port; 0 takes any free one.
  unsigned short port = kLinkPolicy.port;
  FrontEndSeams frontEnd;
  // Runs at the end of the exit step.
  std::function<void()> onExitStep;
  // 0: the batch's own tick period.
  int tickPeriodMs = 0;
  // 0: the system's seed for the pacing's draws.
  std::uint64_t pacingSeed = 0;
  // The adb link's server and where adb is; none: no adb link.
  std::optional<adb::AdbServerSetup> adb;
};

class Win32Program final : private WindowEvents, private LinkEvents {
 public:
  // Builds the window hidden with its controls, the server listening, and
  // runs the created handler. Throws when the window cannot be made.
  // `failed` turns true once the fatal error is on its way.
  Win32Program(HINSTANCE instance, const Diagnostics& diagnostics, const bool& failed,
               Win32ProgramOptions options);
  Win32Program(const Win32Program&) = delete;
  Win32Program& operator=(const Win32Program&) = delete;

  bool IsListening();
  // The window is shown and this copy listens: it offers an earlier
  // session's unfinished list and keeps a journal in the data folder.
  void KeepJournal();
  // Runs `work` from the message loop, as an event of its own.
  void Post(std::function<void()> work);

  MainWindow& Window() { return window_; }
  DialerProgram& Core() { return core_; }
  FrontEnd& FrontEndForTests() { return frontEnd_; }

 private:
  // WindowEvents
  void OnButton(ControlRole button) override;
  void OnTick() override;
  void OnMenuItem(std::size_t item) override;
  void OnFilesDropped(const std::vector<std::filesystem::path>& paths) override;
  int ShowListMenu(bool onRow) override;
  void OnListKey(char key) override;
  // LinkEvents
  void ClientEntered(std::string_view client) override;
  void DataArrived(std::string_view client, std::string_view bytes) override;
  void ClientLeft(std::string_view client) override;

  const Diagnostics& diagnostics_;
  MessageBoxes boxes_;
  ShellServices shell_;
  MainWindow window_;
  Win32FrontEnd frontEnd_;
  // Before the core, which writes into it to the end.
  std::unique_ptr<SqliteJournalStore> journals_;
  FileResultsWriter resultsWriter_;
  store::SafeWholeFileWriter settingsWriter_;
  XlsxListReader tableReader_;
  DialerProgram core_;
  // After the core and the stores it works for, so that its workers are
  // stopped and joined before any of them goes.
  BackgroundWork work_;
  ExitStep exitStep_;
  NumberListCommands commands_;
  // Gone before the core, whose adb link it carries.
  std::unique_ptr<AdbConnections> adb_;
};

}  // namespace dialer::win32
