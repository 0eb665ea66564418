// What the Windows program shows of itself to the outside: the window class,
// the controls' IDs (GetDlgItem on the main window finds each one) and the
// popup menu's commands. Tests find the window and its controls by these, so
// they do not change lightly. (Its exit codes are both programs':
// kExitNormal and kExitFatal in the core.)
#pragma once

#include "core/program/window_design.h"

namespace dialer::win32 {

// The main window's class (FindWindowW(kMainWindowClass, nullptr)). Under wine
// the X11 window class is the program file's name, batch-dialer.exe.
inline constexpr wchar_t kMainWindowClass[] = L"BatchDialerMainWindow";

// Controls of the main window take IDs from kFirstControlId in the order of
// the design's table (编辑框_IP 1001, ..., 超级列表框1 1008, ..., 按钮5 1012),
// which is also the order Tab moves through those that take the focus. 1 and
// 2 stay unused: the dialog keys send them as IDOK and IDCANCEL.
inline constexpr int kFirstControlId = 1001;

inline int ControlIdOf(ControlRole role) { return kFirstControlId + ControlIndex(role); }

// The list's popup menu (菜单): its items from kFirstMenuId in the design's
// order. A chosen item reaches the main window as a posted WM_COMMAND with
// its ID, after the list has handled the press.
inline constexpr int kFirstMenuId = 2001;

}  // namespace dialer::win32
