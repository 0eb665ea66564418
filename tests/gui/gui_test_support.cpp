/*
 * Supplies the pieces window tests share: a message sink that records each box and answers OK, and
 * a fixture that fills in any window service a test leaves unset. It also offers a polling wait
 * that keeps events running and a helper that turns UTF-8 text into GBK bytes.
 */
#include "gui_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "app/gbk_codec.h"

namespace dialer::test {

int RecordingMessageSink::ShowMessage(std::string_view text, int buttons,
                                      std::optional<Text> title) {
  shown.push_back({Text(text), buttons, std::move(title)});
  // The hook runs after the box has been recorded, so it can already see the new entry; the answer
  // is OK every time.
  if (onShow) onShow();
  return kResultOk;
}

WindowFixture::WindowFixture(MainWindowServices services) {
  services.messages = &messages;
  if (services.port == 12345) services.port = 0;
  // The default lookup gives a single address, the same one the address tests expect to find in
  // the IP box.
  if (!services.localAddresses) services.localAddresses = [] { return TextList{"192.168.1.20"}; };
  if (!services.openFileDialog)
    services.openFileDialog = [](QWidget*, const QString&) { return QString(); };
  window = std::make_unique<MainWindow>(state, std::move(services));
}

WindowFixture::~WindowFixture() = default;

// The condition is checked before any waiting, so a condition already true returns at once. Each
// round processes events for up to 20 ms and then waits 5 ms, so the timeout can be overshot by
// about one round.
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
