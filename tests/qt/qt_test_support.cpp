/*
 * Implements the shared test helpers. RecordingBoxes records each box and counts it as open only
 * while onShow runs, so ChangeInnermost succeeds only during that time. ProgramFixture fills unset
 * options with test defaults before building the program. WaitFor polls a condition while running
 * the event loop.
 */
#include "qt_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "qt/gbk_codec.h"

namespace dialer::test {

MessageResult RecordingBoxes::Show(std::string_view text, MessageButtons buttons,
                                   std::string_view title) {
  shown.push_back({Text(text), buttons, Text(title)});
  // depth_ counts open boxes; a Show called from onShow nests one deeper.
  ++depth_;
  if (onShow) onShow();
  --depth_;
  return MessageResult::Ok;
}

bool RecordingBoxes::ChangeInnermost(std::string_view text) {
  if (depth_ == 0) return false;
  changed.emplace_back(text);
  return true;
}

ProgramFixture::ProgramFixture(QtProgramOptions options, Dialog dialog) {
  if (options.boxes == nullptr) options.boxes = &boxes;
  // The program's usual port is swapped for 0, so each fixture gets a free port.
  if (options.port == kLinkPolicy.port) options.port = 0;
  if (!options.localAddresses) options.localAddresses = [] { return TextList{"192.168.1.20"}; };
  if (!options.openFileDialog && dialog == Dialog::Cancelled)
    options.openFileDialog = [](QWidget*, const QString&) { return QString(); };
  program = std::make_unique<QtProgram>(std::move(options));
}

ProgramFixture::~ProgramFixture() = default;

// Runs events in slices of up to 20 ms, with 5 ms waits, until the condition holds or the timeout
// has passed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(5);
  }
  return true;
}

Text Gbk(const char* utf8) { return QStringToGbk(QString::fromUtf8(utf8)); }

}  // namespace dialer::test
