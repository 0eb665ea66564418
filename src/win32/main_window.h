// MainWindow on the Windows API: the window and its controls at the design's
// places (scaled to the monitor's DPI), the keys it takes before its
// controls, and what the program asks of its platform. It decides nothing:
// every event goes to the DialerProgram, every rule is there.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "core/program/dialer_program.h"
#include "core/program/front_end.h"
#include "win32/diagnostics.h"
#include "win32/message_boxes.h"
#include "win32/number_list_view.h"
#include "win32/phone_link_server.h"
#include "win32/shell_services.h"

namespace dialer::win32 {

class MainWindow final : public FrontEnd, private LinkEvents {
 public:
  MainWindow(HINSTANCE instance, const Diagnostics& diagnostics);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Builds the window hidden, centred, with all its controls; the phone link
  // server starts listening on the port. False when the window cannot be made.
  bool Create(DialerProgram& program, unsigned short port);
  // Registers the drop target, then the program fills 编辑框_IP.
  void RunCreatedHandler();
  // Shows and activates the window; the focus goes to 编辑框_IP.
  void Show();
  HWND Handle() const { return window_; }
  bool Exists() const { return window_ != nullptr; }

  // The window's keys before its controls': Esc closes it, Tab and
  // Shift+Tab move the focus, Enter presses nothing. True when taken.
  bool PreTranslate(MSG& message);

  // After the fatal error nothing of the program runs any more: ticks,
  // socket notices, commands and drops are dropped.
  void EnterFailedState();

  // FrontEnd
  int ShowMessage(std::string_view text, int buttons, std::string_view title) override;
  bool ChangeOpenMessage(std::string_view text) override;
  void SetStatusText(std::string_view text) override;
  void SetAddressText(std::string_view text) override;
  void SetTimerPeriod(int milliseconds) override;
  bool SendToClient(std::string_view client, std::string_view bytes) override;
  void RowsAppended(int firstRow, int count) override;
  void CellChanged(int row, int column) override;
  bool IsRowVisible(int row) override;
  void ShowRow(int row) override;
  void SetClipboardText(std::string_view text) override;
  TextList LocalAddresses() override;
  Text Utf16ToGbk(std::u16string_view units) override;
  void Diagnostic(std::string_view line) override;

 private:
  // LinkEvents
  void ClientEntered(std::string_view client) override;
  void DataArrived(std::string_view client, std::string_view bytes) override;
  void ClientLeft(std::string_view client) override;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool CreateControls();
  void ApplyDpi(UINT dpi, const RECT* suggested);
  void OnCommand(int id);
  void OnTimer(UINT_PTR id);
  void OnDropFiles(HDROP drop);
  void ImportThroughDialog();
  template <typename Import>
  void TimedImport(Import&& import);
  int ShowListMenu();
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  HINSTANCE instance_;
  const Diagnostics& diagnostics_;
  DialerProgram* program_ = nullptr;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HWND lastFocus_ = nullptr;
  std::unique_ptr<NumberListView> list_;
  std::unique_ptr<PhoneLinkServer> server_;
  MessageBoxes boxes_;
  ShellServices shell_;
  std::wstring lastFile_;  // the open dialog's file chosen last
  bool failed_ = false;
};

}  // namespace dialer::win32
