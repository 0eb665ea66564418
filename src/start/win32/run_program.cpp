#include "start/win32/run_program.h"

#include <winsock2.h>
// after winsock2.h
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <memory>
#include <string>

#include "core/text/fatal_error.h"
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

class Win32Platform final : public ProgramPlatform {
 public:
  explicit Win32Platform(HINSTANCE instance) : instance_(instance) {
    WorkInProgramFolder();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
  }

  std::filesystem::path Environment(const char* name) const override {
    const std::wstring wideName(name, name + std::char_traits<char>::length(name));
    std::wstring value(32768, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 || length >= value.size()) return {};
    value.resize(length);
    return value;
  }

  bool GbkCodecWorks() override {
    if (win32::GbkCodecWorks()) return true;
    diagnostics_.Write("this system cannot convert with code page 936 (GBK)");
    return false;
  }

  void ShowFatalError(std::optional<int> code, const Text& message) override {
    // From here on the window hands nothing more to the program while the
    // box is open.
    failed_ = true;
    MessageBoxes::ShowFatal(FatalErrorText(code, message));
  }

  void MakeProgram(StartSettings settings) override {
    Win32ProgramOptions options;
    options.port = settings.port;
    options.frontEnd.dataFolder = std::move(settings.dataFolder);
    options.tickPeriodMs = settings.tickPeriodMs;
    options.pacingSeed = settings.pacingSeed;
    options.onExitStep = std::move(settings.onExitStep);
    if (settings.adbLink) {
      std::wstring module(MAX_PATH, L'\0');
      module.resize(GetModuleFileNameW(nullptr, module.data(), MAX_PATH));
      settings.adb.places.programFolder = std::filesystem::path(module).parent_path();
      settings.adb.places.windows = true;
      options.adb = std::move(settings.adb);
    }
    program_ = std::make_unique<Win32Program>(instance_, diagnostics_, failed_, std::move(options));
  }

  // The created handler ran as the program was made.
  void ShowWindow() override {
    if (program_->Window().Exists()) program_->Window().Show();
  }

  bool IsListening() const override { return program_->IsListening(); }
  void KeepJournal() override { program_->KeepJournal(); }
  void Post(std::function<void()> work) override { program_->Post(std::move(work)); }

  int RunEventLoop() override {
    MainWindow& window = program_->Window();
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (window.PreTranslate(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
  }

  void EndProgram() override { program_.reset(); }

 private:
  SocketsStarted sockets_;
  HINSTANCE instance_;
  const Diagnostics diagnostics_;
  // Outlives the program: the window reads it while the fatal box is open.
  bool failed_ = false;
  std::unique_ptr<Win32Program> program_;
};

}  // namespace

int RunProgram(HINSTANCE instance, const ProgramHooks& hooks) {
  Win32Platform platform(instance);
  return StartProgram(platform, hooks);
}

}  // namespace dialer::win32
