// What the Windows program shows of itself to the outside: the window class,
// the controls' IDs (GetDlgItem on the main window finds each one), the popup
// menu's commands and the process's exit codes. Tests find the window and its
// controls by these, so they do not change lightly.
#pragma once

namespace dialer::win32 {

// The main window's class (FindWindowW(kMainWindowClass, nullptr)). Under wine
// the X11 window class is the program file's name, batch-dialer.exe.
inline constexpr wchar_t kMainWindowClass[] = L"BatchDialerMainWindow";

// Controls of the main window, in the order they are created, which is also
// the order Tab moves through those that take the focus. 1 and 2 stay unused:
// the dialog keys send them as IDOK and IDCANCEL.
enum ControlId : int {
  kIdIpEdit = 1001,      // 编辑框_IP
  kIdLabel1 = 1002,      // 标签1
  kIdNumberEdit = 1003,  // 编辑框_号码
  kIdButton1 = 1004,     // 按钮1, test dial
  kIdButton2 = 1005,     // 按钮2, the address list
  kIdLabel2 = 1006,      // 标签2
  kIdButton3 = 1007,     // 按钮3, import through the open dialog
  kIdList = 1008,        // 超级列表框1, a SysListView32
  kIdLabel3 = 1009,      // 标签3, the phone's state
  kIdButton4 = 1010,     // 按钮4, start
  kIdLabel4 = 1011,      // 标签4
  kIdButton5 = 1012,     // 按钮5, stop
};

// The list's popup menu (菜单). A chosen item reaches the main window as a
// posted WM_COMMAND with this ID, after the list has handled the press.
enum MenuCommandId : int {
  kIdMenuMark = 2001,  // 标记
  kIdMenuCopy = 2002,  // 复制
};

// Exit codes: 0 after the window was closed; -1 after the fatal error box
// (a process sees 0xFFFFFFFF; wine's caller sees 255).
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = -1;

// The phone link's port.
inline constexpr unsigned short kPhonePort = 12345;

}  // namespace dialer::win32
