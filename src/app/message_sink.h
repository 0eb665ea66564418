// ShowMessage behind an interface: the window shows real boxes, tests record.
#pragma once

#include <optional>
#include <string_view>

#include "core/text/text.h"

namespace dialer {

// Button settings handed to ShowMessage.
inline constexpr int kButtonsOk = 0;
inline constexpr int kButtonsOkCancel = 1;

// Results of ShowMessage.
inline constexpr int kResultOk = 0;
inline constexpr int kResultCancel = 1;

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows the text and waits for a button; no title means "信息：".
  // Other events keep being handled while it waits.
  virtual int ShowMessage(std::string_view text, int buttons,
                          std::optional<Text> title = std::nullopt) = 0;
};

}  // namespace dialer
