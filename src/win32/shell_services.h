// What the shell gives the window: the files of a drop, the open dialog, and
// the thread's OLE services that the dialog wants. All three load their
// libraries on first use.
#pragma once

#include <windows.h>
// after windows.h
#include <commdlg.h>
#include <shellapi.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/program/window_design.h"

namespace dialer::win32 {

// Drops arrive as WM_DROPFILES wherever on the window (its controls
// included) they are let go; DragAcceptFiles does no more than this.
void AcceptDroppedFiles(HWND window, bool accept);

// The paths of the drop, in the order the system lists them; the drop is
// released.
std::vector<std::filesystem::path> TakeDroppedFiles(HDROP drop);

// The filters as the file dialogs take them: "caption (pattern)\0pattern\0"
// each, and one more \0 at the end.
std::wstring DialogFilterText(std::span<const FileFilter> filters);

class ShellServices {
 public:
  ShellServices() = default;
  ~ShellServices();
  ShellServices(const ShellServices&) = delete;
  ShellServices& operator=(const ShellServices&) = delete;

  // GetOpenFileNameW, with the thread's OLE services set up first. False
  // when cancelled or when the dialog cannot be shown.
  bool ShowOpenDialog(OPENFILENAMEW& dialog);
  // GetSaveFileNameW, likewise.
  bool ShowSaveDialog(OPENFILENAMEW& dialog);

 private:
  void StartOle();

  bool oleStarted_ = false;
};

}  // namespace dialer::win32
