#include "start/win32/run_program.h"

#include <winsock2.h>
// after winsock2.h
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <exception>
#include <memory>
#include <string>

#include "core/program/dialer_program.h"
#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"
#include "win32/diagnostics.h"
#include "win32/gbk_codec.h"
#include "win32/main_window.h"
#include "win32/message_boxes.h"

namespace dialer::win32 {
namespace {

// Windows Sockets, from start to the normal end. (The thread's OLE services
// come with the first open dialog, the only part that wants them.)
class PlatformServices {
 public:
  PlatformServices() {
    WSADATA data{};
    socketsStarted_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~PlatformServices() {
    if (socketsStarted_) WSACleanup();
  }
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

 private:
  bool socketsStarted_ = false;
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

int RunProgram(HINSTANCE instance, const ProgramHooks& hooks) {
  PlatformServices services;
  WorkInProgramFolder();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  const Diagnostics diagnostics;
  // The window is declared before the program, which keeps a reference to
  // it, and so outlives it.
  auto window = std::make_unique<MainWindow>(instance, diagnostics);
  MainWindow* shown = window.get();
  SetFatalErrorHandler([shown](std::optional<int> code, const Text& message) {
    shown->EnterFailedState();
    MessageBoxes::ShowFatal(FatalErrorText(code, message));
    // No exit step and no destructors: the program ends here, as it is.
    ExitProcess(static_cast<UINT>(kExitFatal));
  });
  if (!GbkCodecWorks()) {
    diagnostics.Write("this system cannot convert with code page 936 (GBK)");
    FatalError(std::nullopt, texts::kErrorWindowLoad);
  }

  auto program = std::make_unique<DialerProgram>(*window);
  bool created = false;
  try {
    created = window->Create(*program, hooks.port);
  } catch (const std::exception&) {
    created = false;
  }
  if (!created) FatalError(std::nullopt, texts::kErrorWindowLoad);

  window->RunCreatedHandler();
  if (window->Exists()) window->Show();
  if (hooks.afterShow) PostThreadMessageW(GetCurrentThreadId(), kAfterShowMessage, 0, 0);

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == nullptr && message.message == kAfterShowMessage) {
      if (hooks.afterShow) hooks.afterShow(*window);
      continue;
    }
    if (window->PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  // The normal end: the window is gone (its server closed its connections
  // without ClientLeft), then the exit step.
  program->OnExit();
  if (hooks.onExitStep) hooks.onExitStep();
  const int exitCode = static_cast<int>(message.wParam);
  SetFatalErrorHandler([](std::optional<int> code, const Text& text) {
    MessageBoxes::ShowFatal(FatalErrorText(code, text));
    ExitProcess(static_cast<UINT>(kExitFatal));
  });
  program.reset();
  window.reset();
  return exitCode;
}

}  // namespace dialer::win32
