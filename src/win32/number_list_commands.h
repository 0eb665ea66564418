// What is done to the number list from the window: import through 按钮3's
// open dialog and by dropping files, and the list's popup menu. What each of
// them does to the rows is the program's business.
#pragma once

#include <windows.h>

#include <filesystem>
#include <vector>

#include "core/program/dialer_program.h"
#include "win32/diagnostics.h"
#include "win32/main_window.h"
#include "win32/shell_services.h"

namespace dialer::win32 {

class NumberListCommands {
 public:
  NumberListCommands(MainWindow& window, DialerProgram& program, ShellServices& shell,
                     const Diagnostics& diagnostics);

  void ImportThroughDialog();
  void ImportDropped(const std::vector<std::filesystem::path>& paths);
  // The popup built from the design's items at the pointer; the chosen
  // item's command ID, or 0.
  int ShowMenu(bool onRow);
  // The design's item chosen, run on the row selected now.
  void RunMenuItem(std::size_t item);
  // A list key typed, on the row selected now.
  void TypeKey(char key);

 private:
  template <typename Import>
  void TimedImport(Import&& import);

  MainWindow& window_;
  DialerProgram& program_;
  ShellServices& shell_;
  const Diagnostics& diagnostics_;
};

}  // namespace dialer::win32
