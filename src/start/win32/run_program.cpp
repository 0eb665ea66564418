#include "start/win32/run_program.h"

#include <winsock2.h>
// after winsock2.h
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <cwchar>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"
#include "start/win32/win32_program.h"
#include "win32/diagnostics.h"
#include "win32/gbk_codec.h"
#include "win32/main_window.h"
#include "win32/message_boxes.h"

namespace dialer::win32 {
namespace {

// Windows Sockets, from start to the normal end. (The thread's OLE services
// come with the first open dialog, the only part that wants them.)
class SocketsStarted {
 public:
  SocketsStarted() {
    WSADATA data{};
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~SocketsStarted() {
    if (started_) WSACleanup();
  }
  SocketsStarted(const SocketsStarted&) = delete;
  SocketsStarted& operator=(const SocketsStarted&) = delete;

 private:
  bool started_ = false;
};

// The working folder is the one that holds the program file.
void WorkInProgramFolder() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return;
  path.resize(length);
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return;
  path.resize(slash == 2 && path[1] == L':' ? slash + 1 : slash);
  SetCurrentDirectoryW(path.c_str());
}

constexpr UINT kAfterShowMessage = WM_APP + 100;

}  // namespace

// The data folder tests and probes give, so that they keep the program's
// files out of the user's own; empty when none is given.
std::filesystem::path DataFolderFromEnvironment() {
  std::wstring folder(32768, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"BATCH_DIALER_DATA_DIR", folder.data(),
                                               static_cast<DWORD>(folder.size()));
  if (length == 0 || length >= folder.size()) return {};
  folder.resize(length);
  return folder;
}

int RunProgram(HINSTANCE instance, const ProgramHooks& hooks) {
  SocketsStarted sockets;
  WorkInProgramFolder();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  const Diagnostics diagnostics;
  // Outlives the program: once the fatal error is on its way, the window
  // hands nothing more to the program while the box is open.
  bool failed = false;
  SetFatalErrorHandler([&failed](std::optional<int> code, const Text& message) {
    failed = true;
    MessageBoxes::ShowFatal(FatalErrorText(code, message));
    // No exit step and no destructors: the program ends here, as it is.
    ExitProcess(static_cast<UINT>(kExitFatal));
  });
  if (!GbkCodecWorks()) {
    diagnostics.Write("this system cannot convert with code page 936 (GBK)");
    FatalError(std::nullopt, texts::kErrorWindowLoad);
  }

  Win32ProgramOptions options;
  options.port = hooks.port;
  options.onExitStep = hooks.onExitStep;
  options.frontEnd.dataFolder = DataFolderFromEnvironment();
  // Walks tick faster, so that "nothing more is dialled" takes a few short
  // ticks to see.
  wchar_t tick[16]{};
  if (GetEnvironmentVariableW(L"BATCH_DIALER_TICK_MS", tick, 16) > 0)
    options.tickPeriodMs = static_cast<int>(std::wcstol(tick, nullptr, 10));
  std::unique_ptr<Win32Program> program;
  try {
    program = std::make_unique<Win32Program>(instance, diagnostics, failed, std::move(options));
  } catch (const std::exception&) {
    FatalError(std::nullopt, texts::kErrorWindowLoad);
  }
  MainWindow& window = program->Window();
  if (window.Exists()) window.Show();
  if (window.Exists()) program->StartJournal();
  if (hooks.afterShow) PostThreadMessageW(GetCurrentThreadId(), kAfterShowMessage, 0, 0);

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == nullptr && message.message == kAfterShowMessage) {
      if (hooks.afterShow) hooks.afterShow(window);
      continue;
    }
    if (window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  // The normal end: the window is gone (its server closed its connections
  // without ClientLeft); the exit step runs as the program goes.
  program.reset();
  return static_cast<int>(message.wParam);
}

}  // namespace dialer::win32
