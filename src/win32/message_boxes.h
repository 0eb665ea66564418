// The program's message boxes: task-modal system boxes without an owner. A
// box runs its own message loop, in which the window's ticks and socket
// notices keep being handled; a handler there may open a box on top.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

namespace dialer::win32 {

class MessageBoxes {
 public:
  MessageBoxes() = default;
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  // GBK text and title; `buttons` is the box's style (0 OK, 1 OK and Cancel).
  // Returns 0 for OK, 1 for Cancel, and so on in the order of the system's
  // IDOK, IDCANCEL, IDABORT, ... less one.
  int Show(std::string_view text, int buttons, std::string_view title);
  // Puts another text into the innermost box Show has open. False when none
  // is open or the box is not found.
  bool ChangeInnermost(std::string_view text);
  std::size_t OpenCount() const { return open_.size(); }

  // The fatal error box: title 错误, the stop icon, OK only. Returns when the
  // user dismissed it.
  static void ShowFatal(std::string_view text);

  // Used by the hook that finds each box as the system creates it.
  void Found(std::size_t slot, HWND box);

 private:
  std::vector<HWND> open_;  // innermost last; null until the box is found
};

}  // namespace dialer::win32
