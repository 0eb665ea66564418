#include "win32/main_window.h"

#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <string>

#include "core/program/event_guard.h"
#include "core/program/program_start.h"
#include "win32/diagnostics.h"
#include "win32/dpi.h"
#include "win32/gbk_codec.h"
#include "win32/shell_services.h"
#include "win32/window_ids.h"

namespace dialer::win32 {
namespace {

constexpr UINT kListenerMessage = WM_APP + 1;
constexpr UINT kConnectionMessage = WM_APP + 2;
constexpr UINT kTasksMessage = WM_APP + 3;
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT_PTR kAcceptRetryTimer = 2;
// Runs posted tasks whose wake the system lost or refused.
constexpr UINT_PTR kTaskSweepTimer = 3;

// A fixed frame with a title bar, the system menu and its close button only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

HMENU ControlMenu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

HWND MakeControl(HWND parent, HINSTANCE instance, ControlKind kind, int id,
                 const std::wstring& caption) {
  switch (kind) {
    case ControlKind::Edit:
      return CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", caption.c_str(),
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 0, 0, 0,
                             0, parent, ControlMenu(id), instance, nullptr);
    case ControlKind::Label:
      // One line, cut at the right edge, centred from top to bottom.
      return CreateWindowExW(
          0, L"STATIC", caption.c_str(),
          WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX, 0, 0, 0, 0,
          parent, ControlMenu(id), instance, nullptr);
    case ControlKind::Button:
      // No default button: Enter presses none.
      return CreateWindowExW(0, L"BUTTON", caption.c_str(),
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE |
                                 BS_CENTER | BS_VCENTER,
                             0, 0, 0, 0, parent, ControlMenu(id), instance, nullptr);
    case ControlKind::List:
      break;
  }
  return nullptr;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, const bool& failed)
    : instance_(instance), failed_(failed) {}

MainWindow::~MainWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

bool MainWindow::Create(const RowStore& rows, WindowEvents& events, LinkEvents& link,
                        const LinkPolicy& policy) {
  events_ = &events;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  windowClass.lpszClassName = kMainWindowClass;
  // A process that makes the window again (the tests do) finds the class there.
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return false;

  // Made on the primary screen at design size, so it starts at that screen's
  // DPI; ApplyDpi then sizes and centres it.
  const std::wstring caption = GbkToWide(MainWindowDesign().caption);
  if (CreateWindowExW(0, kMainWindowClass, caption.c_str(), kWindowStyle, 0, 0,
                      MainWindowDesign().outerWidth, MainWindowDesign().outerHeight, nullptr,
                      nullptr, instance_, this) == nullptr)
    return false;

  NoticeTarget target{window_, kListenerMessage, kConnectionMessage, kAcceptRetryTimer};
  server_ = std::make_unique<PhoneLinkServer>(target, link, policy);
  server_->Listen(policy.port);
  if (!CreateControls(rows)) return false;
  ApplyDpi(DpiOfWindow(window_), nullptr);
  return true;
}

bool MainWindow::CreateControls(const RowStore& rows) {
  // In the table's order, which is the Tab order too.
  for (const ControlDesign& design : MainWindowDesign().controls) {
    const int id = ControlIdOf(design.role);
    HWND control = nullptr;
    if (design.kind == ControlKind::List) {
      list_ = std::make_unique<NumberListView>(
          rows, [this](bool onRow) { return failed_ ? 0 : events_->ShowListMenu(onRow); },
          [this](char key) {
            if (!failed_) events_->OnListKey(key);
            return true;
          });
      if (list_->Create(window_, id)) control = list_->Handle();
    } else {
      control = MakeControl(window_, instance_, design.kind, id, GbkToWide(design.caption));
    }
    if (control == nullptr) return false;
  }
  return true;
}

void MainWindow::ApplyDpi(UINT dpi, const RECT* suggested) {
  LOGFONTW look{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof look, &look);
  look.lfHeight = MulDiv(look.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  Font font(CreateFontIndirectW(&look));

  for (const ControlDesign& design : MainWindowDesign().controls) {
    HWND control = Control(design.role);
    const DesignRect& rect = design.rect;
    SetWindowPos(control, nullptr, Scale(rect.left, dpi), Scale(rect.top, dpi),
                 Scale(rect.width, dpi), Scale(rect.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    if (font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
  }
  list_->ApplyDpi(dpi);
  if (font) font_ = std::move(font);

  // The outer size is the design's whatever the frame takes; the client
  // area is what the frame leaves.
  const int width = Scale(MainWindowDesign().outerWidth, dpi);
  const int height = Scale(MainWindowDesign().outerHeight, dpi);
  int left = 0;
  int top = 0;
  if (suggested != nullptr) {
    left = suggested->left;
    top = suggested->top;
  } else {
    left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::Show() {
  if (window_ == nullptr) return;
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(Control(MainWindowDesign().firstFocus));
  UpdateWindow(window_);
}

bool MainWindow::PreTranslate(MSG& message) {
  if (window_ == nullptr) return false;
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && !KeyHeld(VK_SHIFT) &&
      !KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU)) {
    // As the close button does.
    SendMessageW(window_, WM_CLOSE, 0, 0);
    return true;
  }
  // Tab and Shift+Tab in creation order; Enter asks for IDOK, which nothing
  // answers.
  return IsDialogMessageW(window_, &message) != FALSE;
}

HWND MainWindow::Control(ControlRole role) const {
  return window_ != nullptr ? GetDlgItem(window_, ControlIdOf(role)) : nullptr;
}

void MainWindow::SetControlText(ControlRole role, std::string_view gbk) {
  if (window_ != nullptr) SetWindowTextW(Control(role), GbkToWide(gbk).c_str());
}

std::wstring MainWindow::ControlText(ControlRole role) const {
  HWND control = Control(role);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

void MainWindow::SetTickPeriod(int milliseconds) {
  if (window_ == nullptr) return;
  // Setting the timer again restarts its period from now.
  if (milliseconds > 0) {
    SetTimer(window_, kTickTimer, static_cast<UINT>(milliseconds), nullptr);
  } else {
    KillTimer(window_, kTickTimer);
  }
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    self->tasks_.Attach(window, kTasksMessage, kTaskSweepTimer);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // The last resort for the front end's own code: no exception may leave a
  // window procedure. The program's events are guarded at its own door.
  LRESULT result = 0;
  GuardEvent([&] { result = self->HandleMessage(message, wParam, lParam); },
             [](std::string_view line) { Diagnostics().Write(line); });
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
  }
  return result;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (!failed_) OnCommand(LOWORD(wParam));
      return 0;
    case WM_TIMER:
      if (failed_) {
        if (wParam == kTickTimer) KillTimer(window_, kTickTimer);
      } else {
        OnTimer(wParam);
      }
      return 0;
    case kListenerMessage:
      if (!failed_) server_->OnListenerNotice(wParam, lParam);
      return 0;
    case kConnectionMessage:
      if (!failed_) server_->OnConnectionNotice(wParam, lParam);
      return 0;
    case kTasksMessage:
      if (!failed_) tasks_.RunDue();
      return 0;
    case WM_DROPFILES: {
      const std::vector<std::filesystem::path> paths =
          TakeDroppedFiles(reinterpret_cast<HDROP>(wParam));
      if (!failed_ && !paths.empty()) events_->OnFilesDropped(paths);
      return 0;
    }
    case WM_NOTIFY: {
      LRESULT result = 0;
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (list_ && header != nullptr && list_->OnNotify(*header, result)) return result;
      break;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
        return 0;
      }
      // Back to the control that had the focus, the first one at first.
      SetFocus(lastFocus_ != nullptr && IsWindow(lastFocus_)
                   ? lastFocus_
                   : Control(MainWindowDesign().firstFocus));
      return 0;
    case WM_DPICHANGED:
      ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      // The controls go with the window: the timer stops, drops are refused,
      // and the server closes its connections without ClientLeft.
      tasks_.Detach();
      KillTimer(window_, kTickTimer);
      AcceptDroppedFiles(window_, false);
      if (server_) server_->Close();
      PostQuitMessage(kExitNormal);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::OnCommand(int id) {
  const std::size_t menuItem = static_cast<std::size_t>(id - kFirstMenuId);
  if (id >= kFirstMenuId && menuItem < MainWindowDesign().menuItems.size()) {
    events_->OnMenuItem(menuItem);
    return;
  }
  // IDOK and IDCANCEL from the dialog keys come here too, and go nowhere.
  for (const ControlDesign& design : MainWindowDesign().controls)
    if (design.kind == ControlKind::Button && ControlIdOf(design.role) == id)
      events_->OnButton(design.role);
}

void MainWindow::OnTimer(UINT_PTR id) {
  if (id == kTickTimer) {
    events_->OnTick();
  } else if (id == kTaskSweepTimer) {
    tasks_.RunDue();
  } else if (id == kAcceptRetryTimer) {
    server_->ResumeAccepting();
  }
}

}  // namespace dialer::win32
