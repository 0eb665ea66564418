/*
 * Assembles the Qt program and turns Qt signals into core events. The constructor builds the front
 * end (on the injected or its own message boxes), the core, the background work, the exit step,
 * the list model, the link server and the number controller. It then gives the core its writers,
 * reader, background work and optional test settings, attaches the window parts to the front end
 * and wires each server signal, the timer and four buttons to one events:: value passed to the
 * core's Handle. The start-up calls RunCreatedHandler and KeepJournal later, and KeepJournal
 * builds the journal store at most once.
 */
#include "start/qt/qt_program.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "qt/diagnostics.h"
#include "qt/gbk_codec.h"
#include "store/private_files.h"

namespace dialer {
namespace {

// The view points into the QByteArray's own storage, so it is valid only while that array lives,
// which here is the length of the slot call that handles the event.
std::string_view View(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Fixes the open mode to append, so the front end's seam takes a plain path-only function.
std::FILE* OpenPrivateForAppending(const std::filesystem::path& path) {
  return store::OpenPrivateFile(path, store::PrivateOpen::kAppend);
}

}  // namespace

// ownBoxes_ is declared before frontEnd_, so it is already built when the front end takes it as
// its fallback, and the empty last seam keeps its default.
QtProgram::QtProgram(QtProgramOptions options)
    : frontEnd_(options.boxes != nullptr ? *options.boxes : ownBoxes_,
                QtFrontEndSeams{std::move(options.localAddresses),
                                std::move(options.saveFileDialog), std::move(options.dataFolder),
                                store::MakePrivateFolder, OpenPrivateForAppending, {}}),
      core_(frontEnd_),
      work_(frontEnd_),
      exitStep_(core_, std::move(options.onExitStep)),
      model_(core_.Rows(), &window_),
      server_(kLinkPolicy, &window_),
      numbers_(window_, model_, core_, std::move(options.openFileDialog)) {
  server_.setObjectName(QString::fromUtf8(MainWindowDesign().serverName));
  core_.UseResultsWriter(resultsWriter_);
  core_.UseTableReader(tableReader_);
  core_.UseBackgroundWork(work_);
  core_.UseFileWriter(settingsWriter_);
  // The pacing seams are replaced only when both are given; passing one alone leaves the core's
  // defaults.
  if (options.pacingClock != nullptr && options.pacingRandom != nullptr)
    core_.UsePacingSeams(*options.pacingClock, *options.pacingRandom);
  // Zero or below leaves the core's own tick period, and a zero seed leaves its own seed.
  if (options.tickPeriodMs > 0) core_.SetTickPeriodForTests(options.tickPeriodMs);
  if (options.pacingSeed > 0) core_.SeedPacingForTests(options.pacingSeed);
  // The front end receives the window, model and server only once all three are built.
  frontEnd_.Attach(window_, model_, server_);
  ConnectEvents();
  // The adb link starts last, after the core holds both the connections object and the moved
  // setup.
  if (options.adb) {
    adb_ = std::make_unique<AdbConnections>(core_, options.adb->port, nullptr);
    core_.UseAdbServer(*adb_, std::move(*options.adb));
    adb_->Start();
  }
  // A failed listen does not stop construction; it reaches the core as an event, with the error
  // text converted to GBK like the other text the core gets.
  if (!server_.Listen(options.port))
    core_.Handle(events::ListenFailed{options.port, QStringToGbk(server_.ListenError())});
}

void QtProgram::ConnectEvents() {
  // Raw pointers are captured, and the window is each connection's context object, so Qt drops the
  // connections when the window goes, before the core in the header's member order.
  MainWindow* window = &window_;
  PhoneLinkServer* server = &server_;
  DialerProgram* core = &core_;
  QObject::connect(
      server, &PhoneLinkServer::ClientEntered, window,
      [core](const QByteArray& client) { core->Handle(events::ClientEntered{View(client)}); });
  QObject::connect(server, &PhoneLinkServer::DataArrived, window,
                   [core](const QByteArray& client, const QByteArray& bytes) {
                     core->Handle(events::DataArrived{View(client), View(bytes)});
                   });
  QObject::connect(server, &PhoneLinkServer::ClientLeft, window, [core](const QByteArray& client) {
    core->Handle(events::ClientLeft{View(client)});
  });
  QObject::connect(window->timer, &QTimer::timeout, window,
                   [core] { core->Handle(events::Tick{}); });
  // The edit's text is read at each click, not when the connection is made.
  QLineEdit* numberEdit = window->numberEdit;
  QObject::connect(window->testDialButton, &QPushButton::clicked, window, [core, numberEdit] {
    core->Handle(events::TestDialClicked{QStringToGbk(numberEdit->text())});
  });
  QObject::connect(window->addressListButton, &QPushButton::clicked, window,
                   [core] { core->Handle(events::AddressListClicked{}); });
  QObject::connect(window->startButton, &QPushButton::clicked, window,
                   [core] { core->Handle(events::StartClicked{}); });
  QObject::connect(window->stopButton, &QPushButton::clicked, window,
                   [core] { core->Handle(events::StopClicked{}); });
}

// The window is registered as the drop target before the core handles WindowCreated.
void QtProgram::RunCreatedHandler() {
  numbers_.RegisterDropTarget();
  core_.Handle(events::WindowCreated{});
}

}  // namespace dialer

namespace dialer {

// A second call does nothing. The store reports its diagnostics through the front end and runs
// work on work_, and ListenSucceeded hands the core the new store.
void QtProgram::KeepJournal() {
  if (journals_) return;
  journals_ = std::make_unique<SqliteJournalStore>(
      frontEnd_.DataFolder(), [this](std::u8string_view line) { frontEnd_.Diagnostic(line); },
      work_);
  core_.Handle(events::ListenSucceeded{*journals_});
}

}  // namespace dialer
