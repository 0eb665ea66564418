/*
 * Starts the program on Qt. RunProgram builds a QtPlatform, which owns the application object and,
 * once MakeProgram has run, the QtProgram, and hands the platform to StartProgram. ShowWindow,
 * IsListening, KeepJournal and Post all reach through program_, so they need MakeProgram to have
 * run first.
 */
#include "start/qt/program.h"

#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/numbers/large_blocks.h"
#include "qt/dialer_application.h"
#include "qt/gbk_codec.h"
#include "qt/huge_pages.h"
#include "start/qt/qt_program.h"

namespace dialer {
namespace {

class QtPlatform final : public ProgramPlatform {
 public:
  QtPlatform(int& argc, char** argv) : app_(argc, argv) {
    // The user's data folder is ~/.local/share/batch-dialer, with no maker's
    // folder above it.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("batch-dialer"));
    // Relative paths then resolve in the executable's own folder, whatever folder the program was
    // started from.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    SetLargeBlockAdvice(AdviseHugePages);
  }

  std::filesystem::path Environment(const char* name) const override {
    const char* value = std::getenv(name);
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
  }

  bool GbkCodecWorks() override {
    if (dialer::GbkCodecWorks()) return true;
    std::fputs("batch-dialer: this Qt build cannot convert GBK text\n", stderr);
    return false;
  }

  void ShowFatalError(std::optional<int> code, const Text& message) override {
    dialer::ShowFatalError(code, message);
  }

  void MakeProgram(StartSettings settings) override {
    QtProgramOptions options;
    options.port = settings.port;
    options.dataFolder = std::move(settings.dataFolder);
    options.tickPeriodMs = settings.tickPeriodMs;
    options.pacingSeed = settings.pacingSeed;
    options.onExitStep = std::move(settings.onExitStep);
    if (settings.adbLink) {
      // Only with the adb link on does the program folder go into the adb places, taken from Qt as
      // UTF-16.
      settings.adb.places.programFolder = QCoreApplication::applicationDirPath().toStdU16String();
      options.adb = std::move(settings.adb);
    }
    program_ = std::make_unique<QtProgram>(std::move(options));
    app_.SetGuardedRoot(&program_->Window());
  }

  void ShowWindow() override {
    MainWindow& window = program_->Window();
    window.PlaceOnScreen();
    program_->RunCreatedHandler();
    window.show();
    window.activateWindow();
  }

  bool IsListening() const override { return program_->Server().IsListening(); }
  void KeepJournal() override { program_->KeepJournal(); }

  void Post(std::function<void()> work) override {
    // A zero-delay single shot with the window as context runs the work later from the event loop,
    // and not at all if the window is destroyed first.
    QTimer::singleShot(0, &program_->Window(), std::move(work));
  }

  int RunEventLoop() override { return DialerApplication::exec(); }
  // Resetting program_ destroys the program while app_ still exists.
  void EndProgram() override { program_.reset(); }

 private:
  DialerApplication app_;
  std::unique_ptr<QtProgram> program_;
};

}  // namespace

int RunProgram(int argc, char** argv, const ProgramHooks& hooks) {
  // The command line is ignored: the toolkit sees only the program's name.
  (void)argc;
  // Qt sees an argc of 1 and an argv holding only the program name and a terminating null. Qt
  // keeps a reference to argc, so both must outlive platform, which they do as locals of this
  // function.
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  QtPlatform platform(toolkitArgc, toolkitArgv);
  return StartProgram(platform, hooks);
}

}  // namespace dialer
