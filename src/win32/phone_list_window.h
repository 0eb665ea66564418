// 手机列表: the phones of a team and what each does, in a window of its own
// owned by the main window and left open beside it.
#pragma once

#include <windows.h>

#include <vector>

#include "core/text/text.h"

namespace dialer::win32 {

class PhoneListWindow {
 public:
  PhoneListWindow() = default;
  PhoneListWindow(const PhoneListWindow&) = delete;
  PhoneListWindow& operator=(const PhoneListWindow&) = delete;

  // Opens the window over `owner`, or brings it to the front.
  void Open(HWND owner);
  // Its rows (GBK cells); nothing while it is closed.
  void Show(const std::vector<TextList>& rows);

 private:
  bool IsOpen() const { return list_ != nullptr && IsWindow(list_); }

  // The list view is the window itself: closing it destroys it.
  HWND list_ = nullptr;
};

}  // namespace dialer::win32
