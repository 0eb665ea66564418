// Shared pieces of the widget and loopback tests.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/message_sink.h"
#include "app/program_state.h"
#include "common/fatal_error_catcher.h"

namespace dialer::test {

// ShowMessage that records instead of blocking. onShow, when set, runs inside
// the call, standing for the time the box would be open.
class RecordingMessageSink : public MessageSink {
 public:
  struct Shown {
    Text text;
    int buttons;
    std::optional<Text> title;
  };
  int ShowMessage(std::string_view text, int buttons, std::optional<Text> title) override;

  std::vector<Shown> shown;
  std::function<void()> onShow;
};

// A window built the way the program builds it, with recorded messages, a
// free port unless one is given, and no real address lookup or dialog.
struct WindowFixture {
  explicit WindowFixture(MainWindowServices services = {});
  ~WindowFixture();

  ProgramState state;
  RecordingMessageSink messages;
  std::unique_ptr<MainWindow> window;
};

// Spins the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// Bytes from GBK-encoded UTF-8 source text, e.g. Gbk("拨号;").
Text Gbk(const char* utf8);

}  // namespace dialer::test
