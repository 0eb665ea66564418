// The Linux program with a phone over the real adb server: a private server
// and adb-sim set up by program_walk_test.sh, which names them in
// ADB_WALK_PORT and ADB_WALK_SERIAL (and ADB_WALK_SIM_LOG). Boxes are
// recorded instead of shown; the buttons are the window's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "core/text/fixed_texts.h"
#include "start/qt/qt_program.h"

namespace dialer {
namespace {

// Records the text of every box and answers Ok to each, whatever its buttons; ChangeInnermost
// reports that no box was changed.
class Boxes : public MessageBoxes {
 public:
  MessageResult Show(std::string_view text, MessageButtons, std::string_view) override {
    shown.emplace_back(text);
    return MessageResult::Ok;
  }
  bool ChangeInnermost(std::string_view) override { return false; }
  std::vector<Text> shown;
  // Counts boxes whose text equals this exactly.
  int Count(std::string_view text) const {
    return static_cast<int>(std::count(shown.begin(), shown.end(), text));
  }
};

// Pumps Qt events in slices of up to 50 ms until the condition holds or ms have passed; the
// condition is checked first, so one already true returns at once.
bool WaitFor(const std::function<bool()>& condition, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// Gives an empty string for an unset variable, which the tests take as not run by the script.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// One program over a fresh temporary data folder, with its boxes recorded and its save dialog
// answered without being shown.
struct Walk {
  QTemporaryDir data;
  Boxes boxes;
  std::unique_ptr<QtProgram> program;
  std::filesystem::path exported;

  explicit Walk(std::uint16_t adbPort, adb::AdbSearchPlaces places = {}) {
    // Written before the program is made so that it reads the 3-second hang-up for unanswered
    // calls at start.
    std::ofstream(
        std::filesystem::path(data.path().toStdString()) / std::filesystem::path(u8"设置.ini"),
        std::ios::binary)
        << "[拨号]\r\n无人接听挂断秒数=3\r\n";
    exported = std::filesystem::path(data.path().toStdString()) / "results.csv";
    QtProgramOptions options;
    // Port 0 lets the TCP server take any free port; the TCP test reads the one taken from
    // Server().Port().
    options.port = 0;
    options.boxes = &boxes;
    options.dataFolder = data.path().toStdString();
    options.tickPeriodMs = 200;
    options.localAddresses = [] { return TextList{"127.0.0.1"}; };
    // Every export goes to results.csv in the data folder without asking.
    options.saveFileDialog = [this](QWidget*, const SaveFileRequest&) { return exported; };
    options.adb = adb::AdbServerSetup{adbPort, std::move(places)};
    program = std::make_unique<QtProgram>(std::move(options));
    program->RunCreatedHandler();
  }
  DialerProgram& Core() { return program->Core(); }
  // The file is named after the current row count, so successive imports get new names: n0.txt,
  // then n5.txt after five rows.
  void Import(const std::string& bytes) {
    const std::filesystem::path file = std::filesystem::path(data.path().toStdString()) /
                                       ("n" + std::to_string(Core().Rows().RowCount()) + ".txt");
    std::ofstream(file, std::ios::binary) << bytes;
    Core().Handle(events::NumberFileChosen{file});
  }
  int RowsDone() {
    int done = 0;
    for (int row = 0; row < Core().Rows().RowCount(); ++row)
      if (Core().Rows().CellText(row, StatusColumn) == texts::kRowDone) ++done;
    return done;
  }
};

// Runs the adb client against the walk's server port and gives its exit code, waiting up to 20
// seconds.
int Adb(const QStringList& arguments) {
  QProcess adb;
  adb.start("adb", QStringList{"-P", QString::fromStdString(Env("ADB_WALK_PORT"))} + arguments);
  adb.waitForFinished(20000);
  return adb.exitCode();
}

// answered, unanswered (hung up after 3 s), busy, answered, busy; then the
// results exported and read back.
TEST(AdbProgramWalk, ABatchOfFiveThroughTheRealAdbServer) {
  const std::string port = Env("ADB_WALK_PORT");
  const std::string serial = Env("ADB_WALK_SERIAL");
  if (port.empty()) GTEST_SKIP() << "run by program_walk_test.sh, which sets up adb";
  Walk walk(static_cast<std::uint16_t>(std::stoi(port)));
  // The phone is ready once the core takes the device's serial as its phone client.
  ASSERT_TRUE(WaitFor([&] { return walk.Core().PhoneClient() == serial; }, 15000));
  EXPECT_EQ(walk.boxes.Count(texts::kPhoneConnected), 1);
  walk.Import("10010\r\n10011\r\n10012\r\n10013\r\n10014\r\n");
  walk.program->Window().startButton->click();
  ASSERT_TRUE(WaitFor([&] { return walk.RowsDone() == 5; }, 90000)) << walk.RowsDone();
  std::string labels;
  for (int row = 0; row < 5; ++row) {
    const Text mark = walk.Core().Rows().CellText(row, MarkColumn);
    // One character per row: '.' for no mark, '3' for key 3's label, '?' for any other text.
    labels += mark.empty() ? '.' : mark == walk.Core().Labels().Of(3) ? '3' : '?';
    // Only the answered calls, rows 0 and 3, may have time in call.
    EXPECT_EQ(walk.Core().Times().Of(row).inCall != 0, row == 0 || row == 3) << row;
  }
  EXPECT_EQ(labels, ".33.3");

  // Row -1 is given because the export does not concern a row.
  walk.Core().Handle(events::MenuChosen{MenuCommand::Export, -1});
  ASSERT_TRUE(WaitFor([&] { return !walk.Core().Exporting(); }, 20000));
  std::ifstream in(walk.exported, std::ios::binary);
  const std::string csv((std::istreambuf_iterator<char>(in)), {});
  for (const char* number : {"10010", "10011", "10012", "10013", "10014"})
    EXPECT_NE(csv.find(number), std::string::npos) << number;
  // The export is UTF-8: the rows of unanswered calls carry key 3's label.
  std::size_t unanswered = 0;
  // Counts every occurrence of key 3's label text; rows 1, 2 and 4 make 3.
  for (std::size_t at = csv.find("3 未接通"); at != std::string::npos;
       at = csv.find("3 未接通", at + 1))
    ++unanswered;
  EXPECT_EQ(unanswered, 3u) << csv;
}

// The device goes from the server mid-call and comes back: the same boxes
// as a TCP phone, and the phone takes dials again.
TEST(AdbProgramWalk, TheDeviceRemovedMidCallAndAddedAgain) {
  const std::string port = Env("ADB_WALK_PORT");
  const std::string serial = Env("ADB_WALK_SERIAL");
  if (port.empty()) GTEST_SKIP() << "run by program_walk_test.sh, which sets up adb";
  Walk walk(static_cast<std::uint16_t>(std::stoi(port)));
  ASSERT_TRUE(WaitFor([&] { return walk.Core().PhoneClient() == serial; }, 15000));
  walk.Import("10020\r\n10021\r\n");
  walk.program->Window().startButton->click();
  // Waits for the first dial and then a status report, so the device is removed while the call is
  // under way.
  ASSERT_TRUE(WaitFor([&] { return walk.Core().Times().Of(0).dials == 1; }, 10000));
  ASSERT_TRUE(WaitFor([&] { return walk.Core().StatusText() != texts::kStatusUnknown; }, 10000));
  EXPECT_EQ(Adb({"disconnect", QString::fromStdString(serial)}), 0);
  ASSERT_TRUE(WaitFor([&] { return walk.boxes.Count(texts::kPhoneDisconnected) == 1; }, 15000));
  // Once the phone is gone no connection stays open.
  EXPECT_TRUE(walk.Core().OpenConnections().empty());
  EXPECT_EQ(Adb({"connect", QString::fromStdString(serial)}), 0);
  // The second connected box shows the device came back and was taken as the phone again.
  ASSERT_TRUE(WaitFor([&] { return walk.boxes.Count(texts::kPhoneConnected) == 2; }, 15000));
  EXPECT_EQ(walk.Core().PhoneClient(), serial);
}

// No adb anywhere and no server: the adb link stays off without a word to
// the user, and a TCP phone connects and dials as ever.
TEST(AdbProgramWalk, WithoutAdbTheTcpLinkWorks) {
  const std::string noServer = Env("ADB_WALK_NO_SERVER_PORT");
  if (noServer.empty()) GTEST_SKIP() << "run by program_walk_test.sh";
  // Every search place points to /nonexistent, so no adb program is found.
  Walk walk(static_cast<std::uint16_t>(std::stoi(noServer)),
            adb::AdbSearchPlaces{"/nonexistent", "/nonexistent", "/nonexistent", {}, false});
  QApplication::processEvents();
  QTcpSocket phone;
  phone.connectToHost("127.0.0.1", walk.program->Server().Port());
  ASSERT_TRUE(WaitFor([&] { return walk.boxes.Count(texts::kPhoneConnected) == 1; }, 10000));
  walk.Core().Handle(events::TestDialClicked{"10086"});
  ASSERT_TRUE(WaitFor([&] { return phone.bytesAvailable() > 0; }, 10000));
  EXPECT_NE(phone.readAll().toStdString().find("10086"), std::string::npos);
  // An unconditional 3-second wait; only the one connected box may have been shown in that time.
  WaitFor([] { return false; }, 3000);  // the link knocks a few times meanwhile
  EXPECT_EQ(walk.boxes.shown.size(), 1u);
}

}  // namespace
}  // namespace dialer

int main(int argc, char** argv) {
  // Set before QApplication exists so that no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
