// Peers that misbehave on purpose: connections that come and go by the
// thousand, a peer that never reads what it is sent, hundreds of phones at
// once, and more connections than the process has file descriptors. Each must
// leave the program as it was, and an ordinary phone must still run a batch.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/link/message_codec.h"
#include "core/text/fixed_texts.h"
#include "hostile_peer_support.h"
#include "phone_link_test_phone.h"
#include "qt/gbk_codec.h"
#include "qt/message_boxes.h"
#include "qt/phone_link_server.h"
#include "qt_test_support.h"

namespace dialer {
namespace phone_link_hostile_peers_test {

using namespace std::chrono_literals;
using test::ExpectBatchCompletes;
using test::MemoryInUseKiB;
using test::OpenDescriptorCount;
using test::PeakResidentKiB;
using test::ProgramFixture;
using test::TestPhone;
using test::WaitFor;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Lets sockets the server has let go of be deleted, so their descriptors close.
void SettleDeletes() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

TEST(PhoneLinkHostilePeersTest, ThousandConnectCyclesGiveBackDescriptorsAndMemory) {
  constexpr int kCycles = 1000;
  constexpr int kAtOnce = 10;
  ProgramFixture f;
  PhoneLinkServer& server = f.Server();

  auto cycle = [&](int count) {
    for (int done = 0; done < count; done += kAtOnce) {
      std::vector<std::unique_ptr<TestPhone>> phones;
      for (int i = 0; i < kAtOnce; ++i)
        phones.push_back(std::make_unique<TestPhone>(server.Port()));
      if (!WaitFor([&] { return server.ConnectionCount() == kAtOnce; })) return false;
      for (auto& phone : phones) phone->Disconnect();
      if (!WaitFor([&] { return server.ConnectionCount() == 0; })) return false;
      phones.clear();
      f.boxes.shown.clear();
    }
    SettleDeletes();
    return true;
  };
  // The first connections make the toolkit set up what it keeps for good.
  ASSERT_TRUE(cycle(5 * kAtOnce));
  const int descriptorsBefore = OpenDescriptorCount();
  const long long memoryBefore = MemoryInUseKiB();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(cycle(kCycles));
  const double seconds = SecondsSince(start);
  const int descriptorsAfter = OpenDescriptorCount();
  const long long memoryAfter = MemoryInUseKiB();
  std::printf(
      "connect cycles: %d in %.1f s; descriptors %d -> %d; memory %lld -> %lld KiB; "
      "process peak %lld KiB\n",
      kCycles, seconds, descriptorsBefore, descriptorsAfter, memoryBefore, memoryAfter,
      PeakResidentKiB());

  EXPECT_EQ(descriptorsAfter, descriptorsBefore);
  EXPECT_LT(memoryAfter - memoryBefore, 2048) << "KiB kept after the cycles";
  ExpectBatchCompletes(f);
}

// A raw socket that connects and then never reads a byte, so what is sent to
// it piles up in the kernel and then in the program.
class SilentPeer {
 public:
  explicit SilentPeer(quint16 port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 &&
                 ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~SilentPeer() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Connected() const { return connected_; }
  void Send(std::string_view bytes) { (void)::send(fd_, bytes.data(), bytes.size(), 0); }

 private:
  int fd_;
  bool connected_ = false;
};

TEST(PhoneLinkHostilePeersTest, PeerThatNeverReadsBlocksNothing) {
  ProgramFixture f;
  SilentPeer peer(f.Port());
  ASSERT_TRUE(peer.Connected());
  ASSERT_TRUE(WaitFor([&] { return !f.Core().PhoneClient().empty(); }));

  // Long typed numbers, sent from the event loop in rounds while 时钟1 runs.
  const Text dial = DialCommand(Text(1000, '8'));
  constexpr int kRounds = 200;
  constexpr int kPerRound = 100;
  long long sent = 0;
  long long refused = 0;
  int rounds = 0;
  long long ticks = 0;
  QObject::connect(f.Window().timer, &QTimer::timeout, f.Window().timer, [&] { ++ticks; });
  f.Window().timer->start(5);
  const long long memoryBefore = MemoryInUseKiB();
  long long memoryPeak = memoryBefore;
  QTimer sender;
  sender.setInterval(1);
  QObject::connect(&sender, &QTimer::timeout, &sender, [&] {
    for (int i = 0; i < kPerRound; ++i)
      (f.Server().SendToClient(f.Core().PhoneClient(), dial) ? sent : refused) += 1;
    memoryPeak = std::max(memoryPeak, MemoryInUseKiB());
    if (++rounds == kRounds) sender.stop();
  });
  const auto start = std::chrono::steady_clock::now();
  sender.start();
  ASSERT_TRUE(WaitFor([&] { return rounds == kRounds; }, 30s));
  const double seconds = SecondsSince(start);
  f.Window().timer->stop();
  std::printf(
      "silent peer: %d dial commands of %zu bytes in %.1f s, %lld taken, %lld refused, "
      "%lld ticks; memory %lld -> peak %lld KiB; process peak %lld KiB\n",
      kRounds * kPerRound, dial.size(), seconds, sent, refused, ticks, memoryBefore, memoryPeak,
      PeakResidentKiB());

  // Once the kernel's buffers and our backlog are full, sends are refused
  // rather than queued without end, and the loop never waited on the peer.
  EXPECT_GT(sent, 0);
  EXPECT_GT(refused, 0);
  EXPECT_GT(ticks, 10);
  EXPECT_LT(memoryPeak - memoryBefore, 8 * 1024) << "KiB of growth";

  // The peer can still talk although it never listens.
  peer.Send("ZZTH;");
  EXPECT_TRUE(WaitFor(
      [&] { return f.Window().statusLabel->text() == GbkToQString(texts::kStatusInCall); }));
  ExpectBatchCompletes(f);
}

// Real boxes that count how many were opened and how deep they nested.
class CountingBoxes : public MessageBoxes {
 public:
  MessageResult Show(std::string_view text, MessageButtons buttons,
                     std::string_view title) override {
    ++open, ++opened;
    deepest = std::max(deepest, open);
    const MessageResult result = MessageBoxes::Show(text, buttons, title);
    --open;
    return result;
  }
  int open = 0;
  int opened = 0;
  int deepest = 0;
};

TEST(PhoneLinkHostilePeersTest, TwoHundredPhonesAtOnceShareOneBoxAndTheWindowGoesOn) {
  constexpr int kPhones = 200;
  CountingBoxes boxes;
  QtProgramOptions options;
  options.boxes = &boxes;
  ProgramFixture f(std::move(options));

  std::vector<std::unique_ptr<TestPhone>> phones;
  for (int i = 0; i < kPhones; ++i) phones.push_back(std::make_unique<TestPhone>(f.Port()));

  // Driven from a timer, since the test's own code sits under the box.
  bool reported = false;
  bool labelChanged = false;
  int openWhenChanged = 0;
  QString boxText;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, &driver, [&] {
    if (!reported && f.Server().ConnectionCount() == static_cast<std::size_t>(kPhones)) {
      phones.back()->Socket().write("ZZTH;");
      reported = true;
    } else if (reported && !labelChanged) {
      if (f.Window().statusLabel->text() == GbkToQString(texts::kStatusInCall)) {
        labelChanged = true;
        openWhenChanged = boxes.open;
      }
    } else if (labelChanged) {
      // From here on every box is answered at once, the ones of phones
      // leaving too.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        if (boxText.isEmpty()) boxText = box->text();
        box->button(QMessageBox::Ok)->click();
      }
    }
  });
  const auto start = std::chrono::steady_clock::now();
  driver.start();
  const bool settled = WaitFor([&] { return labelChanged && boxes.open == 0; }, 60s);
  std::printf(
      "%d phones at once: %d box(es), %d deep, report shown with %d open; %.1f s; "
      "process peak %lld KiB\n",
      kPhones, boxes.opened, boxes.deepest, openWhenChanged, SecondsSince(start),
      PeakResidentKiB());
  ASSERT_TRUE(settled);
  EXPECT_EQ(boxes.opened, 1);
  EXPECT_EQ(boxes.deepest, 1);
  EXPECT_EQ(openWhenChanged, 1);
  EXPECT_EQ(boxText, GbkToQString(texts::kPhoneConnected));
  EXPECT_EQ(f.Server().ConnectionCount(), static_cast<std::size_t>(kPhones));

  for (auto& phone : phones) phone->Disconnect();
  ASSERT_TRUE(WaitFor([&] { return f.Server().ConnectionCount() == 0 && boxes.open == 0; }));
  ExpectBatchCompletes(f);
  driver.stop();
}

// Takes every file descriptor the process may still open but `spare`.
class DescriptorHog {
 public:
  explicit DescriptorHog(int spare) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    // A low limit, so that running out costs few descriptors.
    rlimit low = saved_;
    low.rlim_cur = static_cast<rlim_t>(OpenDescriptorCount() + 64);
    setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) held_.push_back(fd);
    for (int i = 0; i < spare && !held_.empty(); ++i) {
      ::close(held_.back());
      held_.pop_back();
    }
  }
  ~DescriptorHog() {
    for (int fd : held_) ::close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  rlimit saved_{};
  std::vector<int> held_;
};

TEST(PhoneLinkHostilePeersTest, AcceptingStartsAgainOnceDescriptorsAreFree) {
  ProgramFixture f;
  PhoneLinkServer& server = f.Server();
  auto first = std::make_unique<TestPhone>(server.Port());
  ASSERT_TRUE(WaitFor([&] { return server.ConnectionCount() == 1; }));
  f.boxes.shown.clear();

  {
    // One descriptor left: the second phone's own socket takes it, and the
    // program has none to accept the connection with.
    DescriptorHog hog(1);
    TestPhone second(server.Port());
    ASSERT_TRUE(second.WaitConnected());
    // Accepting rests instead of retrying at once, over and over.
    ASSERT_TRUE(WaitFor([&] { return !server.IsAccepting(); }));
    EXPECT_EQ(server.ConnectionCount(), 1u);
    EXPECT_TRUE(f.boxes.shown.empty());

    // The first phone leaves; its descriptors come free and the waiting phone
    // is taken in.
    const auto start = std::chrono::steady_clock::now();
    first->Disconnect();
    ASSERT_TRUE(WaitFor([&] { return !f.boxes.shown.empty(); }));  // its ClientLeft box
    EXPECT_TRUE(WaitFor(
        [&] {
          return server.ConnectionCount() == 1 && f.Core().PhoneClient() == second.ClientAddress();
        },
        5s));
    std::printf("descriptors ran out: the waiting phone was taken %.3f s after one left\n",
                SecondsSince(start));
    ASSERT_GE(f.boxes.shown.size(), 2u);
    EXPECT_EQ(f.boxes.shown.back().text, texts::kPhoneConnected);
    second.Disconnect();
    ASSERT_TRUE(WaitFor([&] { return server.ConnectionCount() == 0; }));
    first.reset();
  }
  ExpectBatchCompletes(f);
}

}  // namespace phone_link_hostile_peers_test
}  // namespace dialer
