// The program's message boxes: no owner, application-modal, no icon. Each runs
// its own event loop, so ticks and the phone link go on while it is open.
// Tests override Show and ChangeInnermost to record instead of blocking.
#pragma once

#include <QPointer>
#include <string_view>
#include <vector>

#include "core/program/front_end.h"

class QMessageBox;

namespace dialer {

class MessageBoxes {
 public:
  MessageBoxes() = default;
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;
  virtual ~MessageBoxes() = default;

  // Shows the box and waits for a button: OK or Cancel (Esc and
  // the close button count as Cancel where there is one, else as OK).
  virtual MessageResult Show(std::string_view text, MessageButtons buttons, std::string_view title);
  // Gives the innermost box still open this text; false when none is open.
  virtual bool ChangeInnermost(std::string_view text);

  // Boxes of ours open now, nested ones included.
  int OpenCount() const;

 private:
  std::vector<QPointer<QMessageBox>> open_;  // outermost first
};

}  // namespace dialer
