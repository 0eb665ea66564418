// Shared pieces of the widget and loopback tests.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/fatal_error_catcher.h"
#include "core/program/dialer_program.h"
#include "qt/main_window.h"
#include "qt/message_boxes.h"
#include "qt/number_list_controller.h"
#include "qt/phone_link_server.h"
#include "start/qt/qt_program.h"

namespace dialer::test {

// Boxes that are recorded instead of shown. onShow, when set, runs inside
// Show, standing for the time the box would be open.
class RecordingBoxes : public MessageBoxes {
 public:
  struct Shown {
    Text text;
    MessageButtons buttons;
    Text title;
  };
  MessageResult Show(std::string_view text, MessageButtons buttons,
                     std::string_view title) override;
  bool ChangeInnermost(std::string_view text) override;

  std::vector<Shown> shown;
  // Texts given to the box open at the time (only while onShow runs).
  std::vector<Text> changed;
  std::function<void()> onShow;

 private:
  int depth_ = 0;
};

// Spins the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// The program put together as it starts, with recorded boxes, a free port
// unless one is given, and no real address lookup or file dialog (unless
// asked for). The created handler is left to the test.
struct ProgramFixture {
  enum class Dialog { Cancelled, Real };
  explicit ProgramFixture(QtProgramOptions options = {}, Dialog dialog = Dialog::Cancelled);
  ~ProgramFixture();

  MainWindow& Window() { return program->Window(); }
  DialerProgram& Core() { return program->Core(); }
  PhoneLinkServer& Server() { return program->Server(); }
  NumberListController& Numbers() { return program->Numbers(); }
  quint16 Port() { return Server().Port(); }
  // Imports the file the way the dialog and a drop do; back once its rows
  // are in (a large file is read on a worker).
  void Import(const QString& path) {
    Numbers().OnNumberFileChosen(path);
    WaitFor([this] { return !Core().Importing(); });
  }
  const RowStore& Rows() { return Core().Rows(); }

  RecordingBoxes boxes;
  std::unique_ptr<QtProgram> program;
};

// Bytes from GBK-encoded UTF-8 source text, e.g. Gbk("拨号;").
Text Gbk(const char* utf8);

}  // namespace dialer::test
