// The program's window on the Windows API: its controls built from the
// design's table and scaled to the monitor's DPI, and the keys it takes
// before its controls. It decides nothing: what happens on it goes to the
// WindowEvents it was made with, and the phone link's notices to its server.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers/row_store.h"
#include "core/program/window_design.h"
#include "win32/gdi_object.h"
#include "win32/number_list_view.h"
#include "win32/phone_link_server.h"
#include "win32/posted_tasks.h"

namespace dialer::win32 {

// What the window hands on; none of it runs once the program has failed.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void OnButton(ControlRole button) = 0;
  virtual void OnTick() = 0;
  // The item of the design's menu, by its place there.
  virtual void OnMenuItem(std::size_t item) = 0;
  virtual void OnFilesDropped(const std::vector<std::filesystem::path>& paths) = 0;
  // Shows the list's popup at the pointer; returns the command ID chosen, or 0.
  virtual int ShowListMenu(bool onRow) = 0;
  // A key of the design's list keys typed on the list.
  virtual void OnListKey(char key) = 0;
};

class MainWindow {
 public:
  // `failed` turns true when the fatal error is on its way: from then on the
  // window hands nothing on.
  MainWindow(HINSTANCE instance, const bool& failed);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Builds the window hidden, centred, with all its controls; the phone link
  // server starts listening on the policy's port (whether it could, its
  // server tells). False when the window cannot be made.
  bool Create(const RowStore& rows, WindowEvents& events, LinkEvents& link,
              const LinkPolicy& policy);
  // Shows and activates the window; the focus goes to the design's first.
  void Show();
  HWND Handle() const { return window_; }
  bool Exists() const { return window_ != nullptr; }

  // The window's keys before its controls': Esc closes it, Tab and
  // Shift+Tab move the focus, Enter presses nothing. True when taken.
  bool PreTranslate(MSG& message);

  HWND Control(ControlRole role) const;
  void SetControlText(ControlRole role, std::string_view gbk);
  std::wstring ControlText(ControlRole role) const;
  // 时钟1: a positive period (re)starts it, 0 stops it.
  void SetTickPeriod(int milliseconds);
  NumberListView* List() { return list_.get(); }
  PhoneLinkServer* Server() { return server_.get(); }

  // From any thread: the task runs on the window's thread between messages.
  // Tasks still waiting when the window goes are dropped.
  void PostTask(std::function<void()> task) { tasks_.Post(std::move(task)); }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool CreateControls(const RowStore& rows);
  void ApplyDpi(UINT dpi, const RECT* suggested);
  void OnCommand(int id);
  void OnTimer(UINT_PTR id);

  HINSTANCE instance_;
  const bool& failed_;
  WindowEvents* events_ = nullptr;
  HWND window_ = nullptr;
  Font font_;
  HWND lastFocus_ = nullptr;
  std::unique_ptr<NumberListView> list_;
  std::unique_ptr<PhoneLinkServer> server_;
  PostedTasks tasks_;
};

}  // namespace dialer::win32
