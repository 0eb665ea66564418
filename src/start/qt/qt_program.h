// The Linux program put together: the core, the front end that carries out
// what it asks, the window and its parts. Members are built in the order
// written and gone in reverse, which is the program's order of life: the
// window and its connections go first, then the exit step runs, then the core.
#pragma once

#include <QtGlobal>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/program/dialer_program.h"
#include "core/program/exit_step.h"
#include "qt/adb_connections.h"
#include "qt/main_window.h"
#include "qt/message_boxes.h"
#include "qt/number_list_controller.h"
#include "qt/number_list_model.h"
#include "qt/phone_link_server.h"
#include "qt/qt_front_end.h"
#include "store/results_file_writer.h"
#include "store/safe_whole_file_writer.h"
#include "store/sqlite_journal.h"
#include "store/xlsx_list_reader.h"

namespace dialer {

// What tests and probes set; the program uses the defaults.
struct QtProgramOptions {
  // The phone link port; 0 takes any free one.
  quint16 port = kLinkPolicy.port;
  // Null: real message boxes.
  MessageBoxes* boxes = nullptr;
  // Empty: the real file dialogs and the host's own addresses.
  OpenFileDialog openFileDialog;
  SaveFileDialog saveFileDialog;
  std::function<TextList()> localAddresses;
  // Empty: the user's own data folder for the program.
  std::filesystem::path dataFolder;
  // Runs at the end of the exit step.
  std::function<void()> onExitStep;
  // 0: the batch's own tick period.
  int tickPeriodMs = 0;
  // The adb link's server and where adb is; none: no adb link.
  std::optional<adb::AdbServerSetup> adb;
  // Null: the PC's clock and the system's random draw for the pacing.
  WallClock* pacingClock = nullptr;
  RandomSource* pacingRandom = nullptr;
  // 0: the system's seed for the pacing's draws.
  std::uint64_t pacingSeed = 0;
};

class QtProgram {
 public:
  explicit QtProgram(QtProgramOptions options = {});
  QtProgram(const QtProgram&) = delete;
  QtProgram& operator=(const QtProgram&) = delete;

  // The created handler: the window becomes the drop target and 编辑框_IP
  // gets the PC's address.
  void RunCreatedHandler();
  // The window is shown and this copy listens: it offers an earlier
  // session's unfinished list and keeps a journal in the data folder.
  void KeepJournal();

  MainWindow& Window() { return window_; }
  DialerProgram& Core() { return core_; }
  PhoneLinkServer& Server() { return server_; }
  NumberListModel& Model() { return model_; }
  NumberListController& Numbers() { return numbers_; }
  FrontEnd& FrontEndForTests() { return frontEnd_; }

 private:
  void ConnectEvents();

  MessageBoxes ownBoxes_;
  QtFrontEnd frontEnd_;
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
  MainWindow window_;
  // The window's Qt children, so that the fatal-error guard silences them with
  // it; declared after it, so that they are gone before it goes and none of
  // them sees the window half torn down.
  NumberListModel model_;
  PhoneLinkServer server_;
  NumberListController numbers_;
  // Gone before the core, whose adb link it carries.
  std::unique_ptr<AdbConnections> adb_;
};

}  // namespace dialer
