// ShowMessage as a real message box: no owner, application-modal, its own
// event loop keeps ticks and socket events going while it is open.
#pragma once

#include "app/message_sink.h"

namespace dialer {

class QtMessageSink : public MessageSink {
 public:
  int ShowMessage(std::string_view text, int buttons, std::optional<Text> title) override;
};

}  // namespace dialer
