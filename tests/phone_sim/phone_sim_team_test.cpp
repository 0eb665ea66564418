// phone-sim's team: several phones in one process, each from its own address,
// each playing its own plan. The PC tells phones apart by address alone, so a
// phone that connects from the wrong one, or plays another's plan or seed,
// would hide exactly the faults the team tests are there to find.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "call_plan.h"
#include "options.h"

namespace phonesim {
namespace phone_sim_team_test {

// Polls condition, spinning the Qt event loop up to 20 ms at a time so that Pc's socket signals
// get delivered. Returns false once more than timeoutMs has passed; the 20 s default covers a
// whole simulator run.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Builds argv as a command line would give it, program name first. The char pointers point into
// the by-value parameter's own strings, which live until ParseOptions returns.
Options Parsed(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "phone-sim");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

// Runs the phone-sim binary at PHONE_SIM_PATH as a child process; started records whether it
// launched within 5 s.
struct Sim {
  explicit Sim(const QStringList& arguments) {
    process.start(QStringLiteral(PHONE_SIM_PATH), arguments);
    started = process.waitForStarted(5000);
  }
  // Kills a simulator still running when the Sim goes out of scope, e.g. after a failed assertion,
  // so no process outlives its test.
  ~Sim() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  // Uses WaitFor rather than waitForFinished so the event loop keeps running, and Pc keeps
  // accepting and answering the simulator's connections meanwhile.
  bool WaitFinished() {
    return WaitFor([this] { return process.state() == QProcess::NotRunning; });
  }
  QProcess process;
  bool started = false;
};

// The dial command is a fixed byte prefix followed by the number.
std::string DialCommand(const std::string& number) { return "\xB2\xA6\xBA\xC5;" + number; }

// The PC's side, as small as it can be: accepts the phones on loopback, dials
// `calls` numbers on each, one after the other, each once the one before has
// hung up, on the connection that said so; keeps what each address wrote.
class Pc {
 public:
  // Listens on localhost with port 0 so the system picks a free port, which Port passes to the
  // simulator as text.
  explicit Pc(int calls) : calls_(calls) {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
  }
  QString Port() const { return QString::number(server_.serverPort()); }

  // All three maps are keyed by peer address alone, so each reconnect of one phone adds to the
  // same entries.
  std::map<std::string, std::string> written;               // by address, every connection's bytes
  std::map<std::string, int> connections;                   // by address
  std::map<std::string, std::vector<std::string>> dialled;  // by address, in order

  // Counts non-overlapping "DHGD;" in everything that address wrote, e.g.
  // "BCDH;ZZTH;DHGD;BCDH;DHGD;" gives 2; an address not yet seen gives 0.
  int HangUps(const std::string& address) const {
    const auto it = written.find(address);
    int n = 0;
    for (std::size_t at = 0;
         it != written.end() && (at = it->second.find("DHGD;", at)) != std::string::npos; at += 5)
      ++n;
    return n;
  }

 private:
  // Drains every pending connection. Only an address's first connection is dialled at once; a
  // reconnect waits for a hang-up read on that socket.
  void Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      const std::string address = socket->peerAddress().toString().toStdString();
      // The socket is the connection's context object, so the lambda goes away when deleteLater
      // destroys the socket after a disconnect.
      QObject::connect(socket, &QTcpSocket::readyRead, socket,
                       [this, socket, address] { Read(socket, address); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      // The post-increment compares the old count, so this holds only for the first connection
      // from an address.
      if (connections[address]++ == 0) Dial(socket, address);
    }
  }
  // Compares hang-up counts before and after appending. A "DHGD;" split across two reads therefore
  // counts when its last byte arrives, and two in one read still dial only once.
  void Read(QTcpSocket* socket, const std::string& address) {
    const int before = HangUps(address);
    written[address] += socket->readAll().toStdString();
    if (HangUps(address) > before) Dial(socket, address);
  }
  void Dial(QTcpSocket* socket, const std::string& address) {
    std::vector<std::string>& numbers = dialled[address];
    if (static_cast<int>(numbers.size()) >= calls_) return;
    numbers.push_back("139" + std::to_string(numbers.size()) + address.substr(address.rfind('.')));
    const std::string command = DialCommand(numbers.back());
    socket->write(command.data(), static_cast<qint64>(command.size()));
  }

  QTcpServer server_;
  int calls_;
};

// The numbers the phone at each address said it took, from its output lines.
std::map<std::string, std::vector<std::string>> DialsSaid(const QByteArray& output) {
  std::map<std::string, std::vector<std::string>> said;
  for (const QByteArray& raw : output.split('\n')) {
    const std::string line = raw.toStdString();
    const std::size_t space = line.find(' ');
    if (space != std::string::npos && line.compare(space, 6, " dial ") == 0)
      said[line.substr(0, space)].push_back(line.substr(space + 6));
  }
  return said;
}

std::string Repeated(const std::string& bytes, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += bytes;
  return all;
}

TEST(PhoneSimTeamTest, EachPhoneComesFromItsOwnAddressAndPlaysItsOwnPlan) {
  constexpr int kCalls = 2;
  Pc pc(kCalls);
  Sim sim({"--port", pc.Port(), "--phones", "3", "--calls", QString::number(kCalls), "--ring-ms",
           "30", "--talk-ms", "30", "--phone", "2:mode=unanswered", "--phone",
           "3:mode=split,gap-ms=20,ring-ms=10"});
  ASSERT_TRUE(sim.started);
  ASSERT_TRUE(sim.WaitFinished());
  // The simulator's stderr is printed only if the exit code is wrong.
  EXPECT_EQ(sim.process.exitCode(), 0) << sim.process.readAllStandardError().toStdString();

  const std::map<std::string, std::string> expected = {
      {"127.0.0.2", Repeated("BCDH;ZZTH;DHGD;", kCalls)},
      {"127.0.0.3", Repeated("BCDH;DHGD;", kCalls)},
      {"127.0.0.4", Repeated("BCDH;ZZTH;DHGD;", kCalls)}};
  EXPECT_EQ(pc.written, expected);
  // One connection each, since none of these plans drops one.
  EXPECT_EQ(pc.connections,
            (std::map<std::string, int>{{"127.0.0.2", 1}, {"127.0.0.3", 1}, {"127.0.0.4", 1}}));
  // Every dial is told under the address that took it, and only there.
  EXPECT_EQ(DialsSaid(sim.process.readAllStandardOutput()), pc.dialled);
}

// The phones a team walk drops: one gone before its first report, one after
// BCDH; each ends with its first call, the PC's next dial unheard.
TEST(PhoneSimTeamTest, LeavingPhonesCloseMidCallAndEnd) {
  Pc pc(2);
  Sim sim({"--port", pc.Port(), "--phones", "3", "--ring-ms", "30", "--talk-ms", "30", "--calls",
           "2", "--phone", "1:mode=leave,gap-ms=20", "--phone", "2:mode=leave-ringing"});
  ASSERT_TRUE(sim.started);
  ASSERT_TRUE(sim.WaitFinished());
  EXPECT_EQ(sim.process.exitCode(), 0) << sim.process.readAllStandardError().toStdString();
  // 127.0.0.2 wrote nothing at all.
  EXPECT_EQ(pc.written,
            (std::map<std::string, std::string>{{"127.0.0.3", "BCDH;"},
                                                {"127.0.0.4", Repeated("BCDH;ZZTH;DHGD;", 2)}}));
  // Each leaving phone connected once and never came back.
  EXPECT_EQ(pc.connections,
            (std::map<std::string, int>{{"127.0.0.2", 1}, {"127.0.0.3", 1}, {"127.0.0.4", 1}}));
  const QByteArray output = sim.process.readAllStandardOutput();
  // The simulator logs each leaving phone under its own address.
  EXPECT_TRUE(output.contains("127.0.0.2 leaves mid-call")) << output.toStdString();
  EXPECT_TRUE(output.contains("127.0.0.3 leaves mid-call")) << output.toStdString();
}

// Phone 1 keeps the common chaos kinds, which hold no drop. Phone 2 adds close and rst, so it must
// reconnect, and must do so again from 127.0.0.10.
TEST(PhoneSimTeamTest, ChaosIsSeededApartPerPhoneAndReconnectsComeFromTheSameAddress) {
  constexpr int kCalls = 4;
  const std::vector<std::string> arguments = {"--phones", "2", "--first-address", "127.0.0.9",
                                              "--calls", std::to_string(kCalls), "--ring-ms", "30",
                                              "--talk-ms", "30", "--settle-ms", "60", "--chaos",
                                              "21", "--chaos-kinds", "split,join,crlf,garbage",
                                              // Drops on every call, so the reconnects show.
                                              "--phone", "2:chaos-kinds=close+rst+split+garbage"};
  QStringList list;
  for (const std::string& a : arguments) list << QString::fromStdString(a);
  // TeamOf on the same arguments yields the Options each phone runs with, so ChaosCall can replay
  // what each one must write.
  const std::vector<Options> team = TeamOf(Parsed(arguments));
  ASSERT_EQ(team.size(), 2u);

  Pc pc(kCalls);
  Sim sim(QStringList{"--port", pc.Port()} + list);
  ASSERT_TRUE(sim.started);
  ASSERT_TRUE(sim.WaitFinished());
  EXPECT_EQ(sim.process.exitCode(), 0) << sim.process.readAllStandardError().toStdString();
  const QByteArray output = sim.process.readAllStandardOutput();

  // What each phone wrote over all its connections is what its own seed plans.
  for (const Options& phone : team) {
    std::string planned;
    int drops = 0;
    for (int call = 0; call < kCalls; ++call) {
      // Pc joins the bytes of every connection per address, so the planned bytes of all calls in
      // order must match them whatever the drops.
      const CallPlan plan = ChaosCall(phone, call, call + 1 == kCalls);
      for (const Step& step : plan.steps) {
        planned += step.bytes;
        drops += step.drop ? 1 : 0;
      }
      drops += plan.dropAfterHangUp ? 1 : 0;
    }
    const std::string address = phone.source.toStdString();
    EXPECT_EQ(pc.written[address], planned) << address;
    EXPECT_EQ(pc.dialled[address].size(), static_cast<std::size_t>(kCalls)) << address;
    // Only a phone with a drop kind must show more than one connection; if its seed plans no drop,
    // the test asks for another seed.
    if (phone.chaos.kinds & kChaosDrops) {
      EXPECT_GT(drops, 0) << "the seed plans no drop: pick another";
      EXPECT_GT(pc.connections[address], 1) << output.toStdString();
    }
  }
  // The two phones' seeds differ, so their written bytes must differ too.
  EXPECT_NE(pc.written["127.0.0.9"], pc.written["127.0.0.10"]);
  // A reconnect from any address but the phone's own would add a third key here.
  EXPECT_EQ(pc.connections.size(), 2u) << "a connection came from a third address";
  EXPECT_EQ(DialsSaid(output), pc.dialled);
}

TEST(PhoneSimTeamTest, TeamOfGivesEachPhoneItsAddressItsSettingsAndASeedOfItsOwn) {
  // Phone 2 is named twice and takes both settings, so later --phone entries add to earlier ones
  // rather than replace them.
  const std::vector<Options> team =
      TeamOf(Parsed({"--phones", "4", "--first-address", "127.0.1.254", "--ring-ms", "500",
                     "--chaos", "7", "--phone", "2:chaos=99,ring-ms=40", "--phone",
                     "3:chaos=off,mode=joined", "--phone", "2:talk-ms=41"}));
  struct Expect {
    const char* source;
    int ringMs;
    int talkMs;
    bool chaos;
    Mode mode;
  };
  const Expect expect[] = {{"127.0.1.254", 500, 3000, true, Mode::Normal},
                           {"127.0.1.255", 40, 41, true, Mode::Normal},
                           {"127.0.2.0", 500, 3000, false, Mode::Joined},
                           {"127.0.2.1", 500, 3000, true, Mode::Normal}};
  ASSERT_EQ(team.size(), std::size(expect));
  for (std::size_t i = 0; i < team.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(team[i].source.toStdString(), expect[i].source);
    EXPECT_EQ(team[i].ringMs, expect[i].ringMs);
    EXPECT_EQ(team[i].talkMs, expect[i].talkMs);
    EXPECT_EQ(team[i].chaos.on, expect[i].chaos);
    EXPECT_EQ(team[i].mode, expect[i].mode);
    // phones is 0 in each member's own Options.
    EXPECT_EQ(team[i].phones, 0);
  }
  // An explicit chaos=99 stays the seed; the others get PhoneSeed of the common seed 7 and their
  // 1-based number.
  EXPECT_EQ(team[1].chaos.seed, 99u);
  EXPECT_EQ(team[0].chaos.seed, PhoneSeed(7, 1));
  EXPECT_EQ(team[3].chaos.seed, PhoneSeed(7, 4));
  // 3 common seeds times 50 phones must give 150 distinct seeds, so no two of these pairs share
  // one.
  std::set<std::uint32_t> seeds;
  for (std::uint32_t common : {0u, 1u, 7u})
    for (int phone = 1; phone <= 50; ++phone) seeds.insert(PhoneSeed(common, phone));
  EXPECT_EQ(seeds.size(), 150u);

  // Without --phones the lone phone is as it always was: no address of its own.
  const Options lone = Parsed({"--chaos", "7"});
  EXPECT_EQ(lone.phones, 0);
  EXPECT_TRUE(lone.source.isEmpty());
  EXPECT_EQ(lone.chaos.seed, 7u);
}

// Each bad command line must end the simulator with kExitUsage and a stderr message containing the
// expected words.
TEST(PhoneSimTeamTest, BadTeamOptionsFailClearly) {
  struct Case {
    QStringList arguments;
    const char* says;
  };
  const Case cases[] = {
      {{"--phone", "1:mode=joined"}, "--first-address and --phone go with --phones N"},
      {{"--phones", "0"}, "--phones wants a whole number from 1 to 1000"},
      {{"--phones", "2", "--phone", "3:mode=joined"}, "--phone 3: there are only 2 phones"},
      {{"--phones", "2", "--phone", "1"}, "--phone wants K:NAME=VALUE"},
      {{"--phones", "2", "--phone", "1:port=5"}, "--phone 1: 'port' is no setting of one phone"},
      {{"--phones", "2", "--phone", "2:mode=loud"}, "unknown mode 'loud'"},
      {{"--phones", "2", "--chaos", "3", "--phone", "2:mode=joined"},
       "--phone 2: chaos plays the calls of mode normal only"},
      {{"--phones", "2", "--phone", "2:chaos-kinds=close"}, "--phone 2: chaos-kinds needs chaos"},
      {{"--phones", "3", "--first-address", "255.255.255.254"}, "run past 255.255.255.255"},
      {{"--phones", "2", "--storm", "5"}, "--storm places no calls"},
  };
  for (const Case& c : cases) {
    Sim sim(c.arguments);
    ASSERT_TRUE(sim.started);
    ASSERT_TRUE(sim.WaitFinished());
    const std::string err = sim.process.readAllStandardError().toStdString();
    EXPECT_EQ(sim.process.exitCode(), kExitUsage) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

}  // namespace phone_sim_team_test
}  // namespace phonesim
