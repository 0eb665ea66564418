// The program's message boxes: task-modal system boxes without an owner. A
// box runs its own message loop, in which the window's ticks and socket
// notices keep being handled; a handler there may open a box on top.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "core/program/front_end.h"

namespace dialer::win32 {

class MessageBoxes {
 public:
  MessageBoxes() = default;
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  // GBK text and title. Esc and the close button give Cancel where the box
  // has it.
  MessageResult Show(std::string_view text, MessageButtons buttons, std::string_view title);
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
