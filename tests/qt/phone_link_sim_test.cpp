// The phone simulator against the real window, over loopback.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <chrono>
#include <memory>
#include <string>

#include "core/text/fixed_texts.h"
#include "qt/gbk_codec.h"
#include "qt_test_support.h"

namespace dialer {
namespace phone_link_sim_test {

using test::ProgramFixture;
using test::WaitFor;

// The simulator binary is looked for next to the test binary.
QString SimPath() { return QCoreApplication::applicationDirPath() + "/phone-sim"; }

// Runs the simulator as a child process. started records whether it launched within 5 seconds.
struct Sim {
  explicit Sim(QStringList arguments) {
    process.start(SimPath(), arguments);
    started = process.waitForStarted(5000);
  }
  // Kills a simulator that is still running, so a failed test does not leave it behind. It then
  // waits up to 5 seconds for the process to end.
  ~Sim() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  // Allows 20 seconds, longer than WaitFor's default of 5, since a run plays whole calls before
  // exiting.
  bool WaitFinished() {
    return WaitFor([this] { return process.state() == QProcess::NotRunning; },
                   std::chrono::seconds(20));
  }
  QProcess process;
  bool started = false;
};

// One simulator mode: the text for --mode, the GBK status text the label should end on, and the
// number of call ends the core should count.
struct ModeCase {
  const char* mode;
  std::string_view label;
  long long callEnds;
};

// Makes gtest print only the mode name for a failing case.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.mode; }

class PhoneSimModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(PhoneSimModeTest, OneCallThenTheSimulatorHangsUp) {
  const ModeCase& c = GetParam();
  ProgramFixture f;
  // Ring and talk of 50 ms keep the call short, and --calls 1 makes the simulator exit after that
  // single call.
  Sim sim({"--port", QString::number(f.Port()), "--ring-ms", "50", "--talk-ms", "50", "--gap-ms",
           "200", "--calls", "1", "--mode", c.mode});
  ASSERT_TRUE(sim.started);
  // The first box is the "connected" one, which shows the simulator's connection reached the
  // program.
  ASSERT_TRUE(WaitFor([&] { return f.boxes.shown.size() == 1; }));
  // The dial gives the simulator a call to play.
  f.Core().Handle(events::TestDialClicked{"123"});

  ASSERT_TRUE(sim.WaitFinished());
  EXPECT_EQ(sim.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(sim.process.exitCode(), 0);
  // Every report is read before the close that follows it.
  ASSERT_TRUE(WaitFor([&] { return f.boxes.shown.size() == 2; }));
  EXPECT_EQ(f.boxes.shown[1].text, texts::kPhoneDisconnected);
  EXPECT_EQ(f.Window().statusLabel->text(), GbkToQString(c.label));
  // "unanswered" expects no call end; every other mode expects exactly one.
  EXPECT_EQ(f.Core().CallEnds(), c.callEnds);
  const QString out = QString::fromUtf8(sim.process.readAllStandardOutput());
  EXPECT_TRUE(out.contains("dial 123\n")) << out.toStdString();
  EXPECT_TRUE(out.contains("call 1 ended\n")) << out.toStdString();
}

// The last argument names each instance after its mode.
INSTANTIATE_TEST_SUITE_P(
    Modes, PhoneSimModeTest,
    testing::Values(ModeCase{"normal", texts::kStatusHungUp, 1},
                    ModeCase{"unanswered", texts::kStatusHungUp, 0},
                    ModeCase{"joined", texts::kStatusHungUp, 1},
                    // The start of a report is held until the rest of it comes.
                    ModeCase{"split", texts::kStatusHungUp, 1},
                    ModeCase{"zero", texts::kStatusHungUp, 1},
                    ModeCase{"garbage", texts::kStatusHungUp, 1}),
    [](const testing::TestParamInfo<ModeCase>& p) { return std::string(p.param.mode); });

TEST(PhoneSimTest, PrintsTheNumberAndExitsWhenThePcCloses) {
  auto f = std::make_unique<ProgramFixture>();
  // A 10-second ring keeps the call ringing when the program is ended.
  Sim sim({"--port", QString::number(f->Port()), "--ring-ms", "10000"});
  ASSERT_TRUE(sim.started);
  ASSERT_TRUE(WaitFor([&] { return f->boxes.shown.size() == 1; }));
  // The number is sent as GBK bytes, while the simulator prints UTF-8 on stdout, as checked below.
  f->Core().Handle(events::TestDialClicked{test::Gbk("9号")});
  // A line on stdout means the dial reached the simulator.
  ASSERT_TRUE(WaitFor([&] { return sim.process.canReadLine(); }));
  ASSERT_TRUE(WaitFor(
      [&] { return f->Window().statusLabel->text() == GbkToQString(texts::kStatusOutgoing); }));
  f.reset();  // the program ends mid-call
  ASSERT_TRUE(sim.WaitFinished());
  EXPECT_EQ(sim.process.exitCode(), 0);
  const QString out = QString::fromUtf8(sim.process.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QString::fromUtf8("dial 9号\n"))) << out.toStdString();
  EXPECT_TRUE(out.contains("the PC closed the connection")) << out.toStdString();
}

TEST(PhoneSimTest, RefusedConnectionAndBadOptionsFailClearly) {
  quint16 freePort = 0;
  {
    // The probe listens only inside this block. Once it is closed, nothing listens on that port,
    // so connecting there is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    freePort = probe.serverPort();
  }
  struct Case {
    QStringList arguments;
    int exitCode;
    const char* says;
  };
  // Exit code 1 is a failed connection and 2 is a bad command line; each case also names the
  // message expected on stderr.
  const Case cases[] = {
      {{"--port", QString::number(freePort)}, 1, "cannot connect to 127.0.0.1:"},
      {{"--colour"}, 2, "unknown option '--colour'"},
      {{"--port", "0"}, 2, "--port wants a whole number from 1 to 65535"},
      {{"--mode", "loud"}, 2, "unknown mode 'loud'"},
      {{"--calls"}, 2, "option --calls needs a value"},
      {{"--host", "phone.local"}, 2, "--host wants an IPv4 address"},
      {{"--chaos", "1", "--chaos-kinds", "split,loud"}, 2, "unknown chaos kind 'loud'"},
      {{"--chaos-kinds", "split"}, 2, "--chaos-kinds needs --chaos SEED"},
      {{"--chaos", "1", "--mode", "joined"}, 2, "--chaos plays the calls of --mode normal only"},
      {{"--storm", "5", "--calls", "2"}, 2, "--storm places no calls"},
  };
  for (const Case& c : cases) {
    Sim sim(c.arguments);
    ASSERT_TRUE(sim.started);
    ASSERT_TRUE(sim.WaitFinished());
    const QString err = QString::fromUtf8(sim.process.readAllStandardError());
    EXPECT_EQ(sim.process.exitCode(), c.exitCode) << err.toStdString();
    EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
  }
  // --help writes its usage to stdout and exits 0, unlike the error cases above.
  Sim help({"--help"});
  ASSERT_TRUE(help.WaitFinished());
  EXPECT_EQ(help.process.exitCode(), 0);
  EXPECT_TRUE(help.process.readAllStandardOutput().startsWith("Usage: phone-sim"));
}

}  // namespace phone_link_sim_test
}  // namespace dialer
