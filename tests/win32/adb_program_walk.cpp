// The Windows program under wine with a phone over the real adb server of the
// Linux host: a private server and adb-sim set up by
// tests/adb/program_walk_test.sh, which names them in ADB_WALK_PORT and
// ADB_WALK_SERIAL. Boxes are recorded instead of shown (nobody is there to
// press OK); the buttons are the window's own, clicked by their messages.
#include <gtest/gtest.h>
// Before windows.h, which it includes.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "core/text/fixed_texts.h"
#include "start/win32/win32_program.h"

namespace dialer::win32 {
namespace adb_program_walk {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The program's events run while the walk waits.
bool WaitFor(const std::function<bool()>& condition, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (!condition()) {
    if (GetTickCount64() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

// A blocking loopback connection, for the walk's own requests.
class Socket {
 public:
  explicit Socket(unsigned short port) : socket_(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = socket_ != INVALID_SOCKET &&
                 connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Socket() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  bool Connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    return send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0) ==
           static_cast<int>(bytes.size());
  }
  // Whatever comes until the peer closes, or `ms` without a byte.
  std::string ReadAll(DWORD ms) {
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
    std::string bytes;
    char buffer[4096];
    for (int got; (got = recv(socket_, buffer, sizeof buffer, 0)) > 0;) bytes.append(buffer, got);
    return bytes;
  }

 private:
  SOCKET socket_;
  bool connected_ = false;
};

// One request of adb's host protocol to the server, as `adb connect` and
// `adb disconnect` send it (the Linux adb client does not run under wine);
// the server's whole answer.
std::string AskAdbServer(const std::string& request) {
  Socket server(static_cast<unsigned short>(std::stoi(Env("ADB_WALK_PORT"))));
  if (!server.Connected()) return "no server";
  char length[5];
  std::snprintf(length, sizeof length, "%04x", static_cast<unsigned>(request.size()));
  server.Send(length + request);
  return server.ReadAll(20000);
}

unsigned short FreePort() {
  const SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int size = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  closesocket(probe);
  return ntohs(address.sin_port);
}

struct Walk {
  test::TempDir data;
  std::vector<Text> boxes;
  Diagnostics diagnostics;
  bool failed = false;
  std::filesystem::path exported;
  std::unique_ptr<Win32Program> program;
  unsigned short tcpPort = FreePort();

  explicit Walk(std::uint16_t adbPort, adb::AdbSearchPlaces places = {}) {
    std::ofstream(data.Path() / std::filesystem::path(u8"设置.ini"), std::ios::binary)
        << "[拨号]\r\n无人接听挂断秒数=3\r\n";
    exported = data.Path() / "results.csv";
    Win32ProgramOptions options;
    options.port = tcpPort;
    options.tickPeriodMs = 200;
    options.frontEnd.dataFolder = data.Path();
    options.frontEnd.saveFileDialog = [this](const SaveFileRequest&) { return exported; };
    options.frontEnd.messageBox = [this](std::string_view text, MessageButtons, std::string_view) {
      boxes.emplace_back(text);
      return MessageResult::Ok;
    };
    options.adb = adb::AdbServerSetup{adbPort, std::move(places)};
    program = std::make_unique<Win32Program>(GetModuleHandleW(nullptr), diagnostics, failed,
                                             std::move(options));
  }
  ~Walk() { program.reset(); }
  DialerProgram& Core() { return program->Core(); }
  int Count(std::string_view text) const {
    return static_cast<int>(std::count(boxes.begin(), boxes.end(), text));
  }
  void Import(const std::string& bytes) {
    Core().Handle(events::NumberFileChosen{
        data.Write("n" + std::to_string(Core().Rows().RowCount()) + ".txt", bytes)});
  }
  void ClickStart() {
    SendMessageW(program->Window().Control(ControlRole::StartButton), BM_CLICK, 0, 0);
  }
  int RowsDone() {
    int done = 0;
    for (int row = 0; row < Core().Rows().RowCount(); ++row)
      if (Core().Rows().CellText(row, StatusColumn) == texts::kRowDone) ++done;
    return done;
  }
};

// answered, unanswered (hung up after 3 s), busy, answered, busy; then the
// results exported and read back.
TEST(AdbProgramWalkUnderWine, ABatchOfFiveThroughTheRealAdbServer) {
  const std::string port = Env("ADB_WALK_PORT");
  const std::string serial = Env("ADB_WALK_SERIAL");
  if (port.empty()) GTEST_SKIP() << "run by program_walk_test.sh, which sets up adb";
  Walk walk(static_cast<std::uint16_t>(std::stoi(port)));
  ASSERT_TRUE(WaitFor([&] { return walk.Core().PhoneClient() == serial; }, 15000));
  EXPECT_EQ(walk.Count(texts::kPhoneConnected), 1);
  walk.Import("10010\r\n10011\r\n10012\r\n10013\r\n10014\r\n");
  walk.ClickStart();
  ASSERT_TRUE(WaitFor([&] { return walk.RowsDone() == 5; }, 90000)) << walk.RowsDone();
  std::string labels;
  for (int row = 0; row < 5; ++row) {
    const Text mark = walk.Core().Rows().CellText(row, MarkColumn);
    labels += mark.empty() ? '.' : mark == walk.Core().Labels().Of(3) ? '3' : '?';
    EXPECT_EQ(walk.Core().Times().Of(row).inCall != 0, row == 0 || row == 3) << row;
  }
  EXPECT_EQ(labels, ".33.3");

  walk.Core().Handle(events::MenuChosen{MenuCommand::Export, -1});
  ASSERT_TRUE(WaitFor([&] { return !walk.Core().Exporting(); }, 20000));
  std::ifstream in(walk.exported, std::ios::binary);
  const std::string csv((std::istreambuf_iterator<char>(in)), {});
  for (const char* number : {"10010", "10011", "10012", "10013", "10014"})
    EXPECT_NE(csv.find(number), std::string::npos) << number;
  // The export is UTF-8: the rows of unanswered calls carry key 3's label.
  const std::string unansweredLabel = reinterpret_cast<const char*>(u8"3 未接通");
  std::size_t unanswered = 0;
  for (std::size_t at = csv.find(unansweredLabel); at != std::string::npos;
       at = csv.find(unansweredLabel, at + 1))
    ++unanswered;
  EXPECT_EQ(unanswered, 3u) << csv;
}

// The device goes from the server mid-call and comes back: the same boxes
// as a TCP phone, and the phone takes dials again.
TEST(AdbProgramWalkUnderWine, TheDeviceRemovedMidCallAndAddedAgain) {
  const std::string port = Env("ADB_WALK_PORT");
  const std::string serial = Env("ADB_WALK_SERIAL");
  if (port.empty()) GTEST_SKIP() << "run by program_walk_test.sh, which sets up adb";
  Walk walk(static_cast<std::uint16_t>(std::stoi(port)));
  ASSERT_TRUE(WaitFor([&] { return walk.Core().PhoneClient() == serial; }, 15000));
  walk.Import("10020\r\n10021\r\n");
  walk.ClickStart();
  ASSERT_TRUE(WaitFor([&] { return walk.Core().Times().Of(0).dials == 1; }, 10000));
  ASSERT_TRUE(WaitFor([&] { return walk.Core().StatusText() != texts::kStatusUnknown; }, 10000));
  EXPECT_EQ(AskAdbServer("host:disconnect:" + serial).substr(0, 4), "OKAY");
  ASSERT_TRUE(WaitFor([&] { return walk.Count(texts::kPhoneDisconnected) == 1; }, 15000));
  EXPECT_TRUE(walk.Core().OpenConnections().empty());
  EXPECT_NE(AskAdbServer("host:connect:" + serial).find("connected to"), std::string::npos);
  ASSERT_TRUE(WaitFor([&] { return walk.Count(texts::kPhoneConnected) == 2; }, 15000));
  EXPECT_EQ(walk.Core().PhoneClient(), serial);
}

// No adb anywhere and no server: the adb link stays off without a word to
// the user, and a TCP phone connects and dials as ever.
TEST(AdbProgramWalkUnderWine, WithoutAdbTheTcpLinkWorks) {
  const std::string noServer = Env("ADB_WALK_NO_SERVER_PORT");
  if (noServer.empty()) GTEST_SKIP() << "run by program_walk_test.sh";
  Walk walk(static_cast<std::uint16_t>(std::stoi(noServer)),
            adb::AdbSearchPlaces{"C:\\nonexistent", "C:\\nonexistent", "C:\\nonexistent",
                                 "C:\\nonexistent", true});
  WaitFor([] { return false; }, 200);
  Socket phone(walk.tcpPort);
  ASSERT_TRUE(phone.Connected());
  ASSERT_TRUE(WaitFor([&] { return walk.Count(texts::kPhoneConnected) == 1; }, 10000));
  walk.Core().Handle(events::TestDialClicked{"10086"});
  WaitFor([] { return false; }, 3000);  // the link knocks a few times meanwhile
  const std::string got = phone.ReadAll(2000);
  EXPECT_NE(got.find("10086"), std::string::npos) << got;
  EXPECT_EQ(walk.boxes.size(), 1u);
}

}  // namespace adb_program_walk
}  // namespace dialer::win32

int main(int argc, char** argv) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
