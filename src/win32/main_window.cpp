#include "win32/main_window.h"

#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <exception>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"
#include "win32/clipboard.h"
#include "win32/dpi.h"
#include "win32/gbk_codec.h"
#include "win32/local_addresses.h"
#include "win32/shell_services.h"
#include "win32/window_ids.h"

namespace dialer::win32 {
namespace {

// The design's outer size of the window, frame and title bar included.
constexpr int kOuterWidth = 392;
constexpr int kOuterHeight = 442;

constexpr UINT kListenerMessage = WM_APP + 1;
constexpr UINT kConnectionMessage = WM_APP + 2;
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT_PTR kAcceptRetryTimer = 2;

// A fixed frame with a title bar, the system menu and its close button only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

enum class Kind { Edit, Label, Button, List };

struct ControlDesign {
  int id;
  Kind kind;
  int left, top, width, height;
  std::string_view caption;
};

// In the order of creation, which is the tab order too.
constexpr ControlDesign kControls[] = {
    {kIdIpEdit, Kind::Edit, 116, 7, 124, 24, {}},
    {kIdLabel1, Kind::Label, 4, 7, 104, 24, texts::kLabel1Caption},
    {kIdNumberEdit, Kind::Edit, 117, 48, 124, 24, {}},
    {kIdButton1, Kind::Button, 260, 48, 104, 24, texts::kButton1Caption},
    {kIdButton2, Kind::Button, 260, 7, 104, 24, texts::kButton2Caption},
    {kIdLabel2, Kind::Label, 32, 45, 56, 24, texts::kLabel2Caption},
    {kIdButton3, Kind::Button, 32, 89, 280, 24, texts::kButton3Caption},
    {kIdList, Kind::List, 16, 130, 280, 224, {}},
    {kIdLabel3, Kind::Label, 104, 372, 128, 24, texts::kStatusUnknown},
    {kIdButton4, Kind::Button, 320, 128, 24, 224, texts::kButton4Caption},
    {kIdLabel4, Kind::Label, 248, 392, 128, 24, texts::kLabel4Caption},
    {kIdButton5, Kind::Button, 328, 88, 48, 32, texts::kButton5Caption},
};

HMENU ControlMenu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Whatever a handler throws stops at the window's edge: a failed allocation
// is the fatal error, anything else a line for support.
template <typename Work>
void Guarded(const Diagnostics& diagnostics, Work&& work) {
  try {
    work();
  } catch (const AllocationFailure& failure) {
    FatalError(std::nullopt, AllocationFailureMessage(failure.Bytes()));
  } catch (const std::bad_alloc&) {
    FatalError(std::nullopt, AllocationFailureMessage(0));
  } catch (const std::exception& error) {
    diagnostics.Write(std::string("unexpected error in a handler: ") + error.what());
  }
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, const Diagnostics& diagnostics)
    : instance_(instance), diagnostics_(diagnostics) {}

MainWindow::~MainWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  server_.reset();
  if (font_ != nullptr) DeleteObject(font_);
}

bool MainWindow::Create(DialerProgram& program, unsigned short port) {
  program_ = &program;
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
  if (RegisterClassExW(&windowClass) == 0) return false;

  // Made on the primary screen at design size, so it starts at that screen's
  // DPI; ApplyDpi then sizes and centres it.
  const std::wstring caption = GbkToWide(texts::kWindowCaption);
  if (CreateWindowExW(0, kMainWindowClass, caption.c_str(), kWindowStyle, 0, 0, kOuterWidth,
                      kOuterHeight, nullptr, nullptr, instance_, this) == nullptr)
    return false;

  NoticeTarget target{window_, kListenerMessage, kConnectionMessage, kAcceptRetryTimer};
  LinkEvents& events = *this;
  server_ = std::make_unique<PhoneLinkServer>(target, events);
  server_->Listen(port);
  if (!CreateControls()) return false;
  ApplyDpi(DpiOfWindow(window_), nullptr);
  return true;
}

bool MainWindow::CreateControls() {
  for (const ControlDesign& design : kControls) {
    const std::wstring caption = GbkToWide(design.caption);
    HWND control = nullptr;
    switch (design.kind) {
      case Kind::Edit:
        control = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 0,
                                  0, 0, 0, window_, ControlMenu(design.id), instance_, nullptr);
        break;
      case Kind::Label:
        // One line, cut at the right edge, centred from top to bottom.
        control = CreateWindowExW(
            0, L"STATIC", caption.c_str(),
            WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX, 0, 0, 0, 0,
            window_, ControlMenu(design.id), instance_, nullptr);
        break;
      case Kind::Button:
        // No default button: Enter presses none.
        control = CreateWindowExW(0, L"BUTTON", caption.c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON |
                                      BS_MULTILINE | BS_CENTER | BS_VCENTER,
                                  0, 0, 0, 0, window_, ControlMenu(design.id), instance_, nullptr);
        break;
      case Kind::List:
        list_ =
            std::make_unique<NumberListView>(program_->Rows(), [this] { return ShowListMenu(); });
        if (list_->Create(window_, design.id)) control = list_->Handle();
        break;
    }
    if (control == nullptr) return false;
  }
  return true;
}

void MainWindow::ApplyDpi(UINT dpi, const RECT* suggested) {
  LOGFONTW look{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof look, &look);
  look.lfHeight = MulDiv(look.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  HFONT font = CreateFontIndirectW(&look);

  for (const ControlDesign& design : kControls) {
    HWND control = Control(design.id);
    SetWindowPos(control, nullptr, Scale(design.left, dpi), Scale(design.top, dpi),
                 Scale(design.width, dpi), Scale(design.height, dpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  list_->ApplyDpi(dpi);
  if (font != nullptr) {
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
  }

  // The outer size is the design's whatever the frame takes; the client
  // area is what the frame leaves.
  const int width = Scale(kOuterWidth, dpi);
  const int height = Scale(kOuterHeight, dpi);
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

void MainWindow::RunCreatedHandler() {
  // Files dropped anywhere on the window, its controls included, arrive here.
  AcceptDroppedFiles(window_, true);
  Guarded(diagnostics_, [this] { program_->OnWindowCreated(); });
}

void MainWindow::Show() {
  if (window_ == nullptr) return;
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(Control(kIdIpEdit));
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

void MainWindow::EnterFailedState() {
  failed_ = true;
  if (window_ != nullptr) KillTimer(window_, kTickTimer);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = self->HandleMessage(message, wParam, lParam);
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
      if (!failed_) OnTimer(wParam);
      return 0;
    case kListenerMessage:
      if (!failed_) server_->OnListenerNotice(wParam, lParam);
      return 0;
    case kConnectionMessage:
      if (!failed_) server_->OnConnectionNotice(wParam, lParam);
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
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
      SetFocus(lastFocus_ != nullptr && IsWindow(lastFocus_) ? lastFocus_ : Control(kIdIpEdit));
      return 0;
    case WM_DPICHANGED:
      ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      // The controls go with the window: the timer stops, drops are refused,
      // and the server closes its connections without ClientLeft.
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
  Guarded(diagnostics_, [this, id] {
    switch (id) {
      case kIdButton1: {
        HWND edit = Control(kIdNumberEdit);
        std::wstring typed(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
        typed.resize(static_cast<std::size_t>(
            GetWindowTextW(edit, typed.data(), static_cast<int>(typed.size()))));
        program_->OnTestDialClicked(WideToGbk(typed));
        return;
      }
      case kIdButton2:
        program_->OnAddressListClicked();
        return;
      case kIdButton3:
        ImportThroughDialog();
        return;
      case kIdButton4:
        program_->OnStartClicked();
        return;
      case kIdButton5:
        program_->OnStopClicked();
        return;
      case kIdMenuMark:
        program_->OnMarkChosen(list_->SelectedRow());
        return;
      case kIdMenuCopy:
        program_->OnCopyChosen(list_->SelectedRow());
        return;
      default:
        return;  // IDOK and IDCANCEL from the dialog keys, among others
    }
  });
}

void MainWindow::OnTimer(UINT_PTR id) {
  if (id == kTickTimer) {
    Guarded(diagnostics_, [this] { program_->OnTick(); });
  } else if (id == kAcceptRetryTimer) {
    server_->ResumeAccepting();
  }
}

void MainWindow::OnDropFiles(HDROP drop) {
  const std::vector<std::filesystem::path> paths = TakeDroppedFiles(drop);
  if (failed_ || paths.empty()) return;
  Guarded(diagnostics_,
          [this, &paths] { TimedImport([this, &paths] { program_->OnFilesDropped(paths); }); });
}

template <typename Import>
void MainWindow::TimedImport(Import&& import) {
  if (!diagnostics_.Enabled()) {
    import();
    return;
  }
  // For support and measuring: how long the window was taken away, until the
  // list showed the new rows.
  LARGE_INTEGER frequency{}, start{}, end{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const int before = program_->Rows().RowCount();
  import();
  UpdateWindow(list_->Handle());
  QueryPerformanceCounter(&end);
  const long long micros = (end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart;
  diagnostics_.Write("import: " + std::to_string(program_->Rows().RowCount() - before) +
                     " rows shown in " + std::to_string(micros / 1000) + "." +
                     std::to_string(micros % 1000 / 100) + " ms");
}

void MainWindow::ImportThroughDialog() {
  // Room for long paths; the dialog starts at the file chosen last.
  std::wstring file(32768, L'\0');
  file.replace(0, lastFile_.size(), lastFile_);
  std::wstring filter = GbkToWide(texts::kFileFilterName) + L" (*.txt)";
  filter.push_back(L'\0');
  filter += L"*.txt";
  filter.push_back(L'\0');

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.Flags =
      OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!shell_.ShowOpenDialog(dialog)) return;
  lastFile_ = file.c_str();
  TimedImport([this] { program_->ImportNumberFile(std::filesystem::path(lastFile_)); });
}

int MainWindow::ShowListMenu() {
  if (failed_) return 0;
  POINT at{};
  GetCursorPos(&at);
  // Built for each showing from 菜单's two items, and gone when it closes.
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return 0;
  const std::wstring mark = GbkToWide(texts::kMenuMarkCaption);
  const std::wstring copy = GbkToWide(texts::kMenuCopyCaption);
  AppendMenuW(menu, MF_STRING, kIdMenuMark, mark.c_str());
  AppendMenuW(menu, MF_STRING, kIdMenuCopy, copy.c_str());
  const int chosen = static_cast<int>(TrackPopupMenu(
      menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x,
      at.y, 0, window_, nullptr));
  DestroyMenu(menu);
  return chosen;
}

// FrontEnd

int MainWindow::ShowMessage(std::string_view text, int buttons, std::string_view title) {
  const int pressed = boxes_.Show(text, buttons, title);
  // A box without an owner hands the activation to no one when it closes
  // (so under wine); the window takes it back unless another program has it.
  if (window_ != nullptr && boxes_.OpenCount() == 0 && GetForegroundWindow() == nullptr)
    SetForegroundWindow(window_);
  return pressed;
}

bool MainWindow::ChangeOpenMessage(std::string_view text) { return boxes_.ChangeInnermost(text); }

void MainWindow::SetStatusText(std::string_view text) {
  if (window_ != nullptr) SetWindowTextW(Control(kIdLabel3), GbkToWide(text).c_str());
}

void MainWindow::SetAddressText(std::string_view text) {
  if (window_ != nullptr) SetWindowTextW(Control(kIdIpEdit), GbkToWide(text).c_str());
}

void MainWindow::SetTimerPeriod(int milliseconds) {
  if (window_ == nullptr) return;
  // Setting the timer again restarts its period from now.
  if (milliseconds > 0) {
    SetTimer(window_, kTickTimer, static_cast<UINT>(milliseconds), nullptr);
  } else {
    KillTimer(window_, kTickTimer);
  }
}

bool MainWindow::SendToClient(std::string_view client, std::string_view bytes) {
  return server_ && server_->Send(client, bytes);
}

void MainWindow::RowsAppended(int firstRow, int count) {
  if (list_) list_->SetRowCount(firstRow + count);
}

void MainWindow::CellChanged(int row, int) {
  if (list_) list_->RedrawRow(row);
}

bool MainWindow::IsRowVisible(int row) { return list_ && list_->IsRowVisible(row); }

void MainWindow::ShowRow(int row) {
  if (list_) list_->ShowRow(row);
}

void MainWindow::SetClipboardText(std::string_view text) { PutTextOnClipboard(window_, text); }

TextList MainWindow::LocalAddresses() { return LookUpLocalAddresses(); }

Text MainWindow::Utf16ToGbk(std::u16string_view units) { return win32::Utf16ToGbk(units); }

void MainWindow::Diagnostic(std::string_view line) { diagnostics_.Write(line); }

// LinkEvents

void MainWindow::ClientEntered(std::string_view client) {
  Guarded(diagnostics_, [this, client] { program_->OnClientEntered(client); });
}

void MainWindow::DataArrived(std::string_view client, std::string_view bytes) {
  Guarded(diagnostics_, [this, client, bytes] { program_->OnDataArrived(client, bytes); });
}

void MainWindow::ClientLeft(std::string_view client) {
  Guarded(diagnostics_, [this, client] { program_->OnClientLeft(client); });
}

}  // namespace dialer::win32
