// A peer that floods the link must neither grow the program's memory with what
// it sends nor starve the window's event loop.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>

#include "core/text/fixed_texts.h"
#include "hostile_peer_support.h"
#include "phone_link_test_phone.h"
#include "qt/gbk_codec.h"
#include "qt/phone_link_server.h"
#include "qt_test_support.h"

namespace dialer {
namespace phone_link_flood_test {

using test::ExpectBatchCompletes;
using test::MemoryInUseKiB;
using test::PeakResidentKiB;
using test::ProgramFixture;
using test::TestPhone;
using test::WaitFor;

constexpr qint64 kMiB = 1024 * 1024;

// Bytes that hold no letter, so no status code, many ";" and many GBK lead
// bytes, and no zero byte, so every read is decoded whole.
QByteArray Garbage(qint64 size) {
  static const char kAlphabet[] =
      ";;;;0123456789!#%&*+-=?@[]^_{}~\x01\x1F\x80\x81\xA1\xB2\xC8\xFE\xFF";
  QByteArray bytes(size, Qt::Uninitialized);
  unsigned state = 12345;
  for (qint64 i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = kAlphabet[(state >> 16) % (sizeof(kAlphabet) - 1)];
  }
  return bytes;
}

TEST(PhoneLinkFloodTest, HundredMegabytesOfGarbageLeaveMemoryFlatAndTheLoopTurning) {
  constexpr qint64 kTotal = 100 * kMiB;
  ProgramFixture f;
  PhoneLinkServer& server = f.Server();
  TestPhone phone(server.Port());
  ASSERT_TRUE(WaitFor([&] { return f.boxes.shown.size() == 1; }));
  ASSERT_TRUE(phone.WaitConnected());

  qint64 arrived = 0;
  qint64 largestRead = 0;
  long long reads = 0;
  QObject::connect(&server, &PhoneLinkServer::DataArrived, &server,
                   [&](const QByteArray&, const QByteArray& bytes) {
                     const qint64 size = bytes.size();
                     arrived += size;
                     largestRead = std::max(largestRead, size);
                     ++reads;
                   });

  // The phone keeps at most 1 MiB queued on its side, so what the test
  // process holds is what the program under test holds.
  const QByteArray chunk = Garbage(256 * 1024);
  qint64 queued = 0;
  auto refill = [&] {
    while (queued < kTotal && phone.Socket().bytesToWrite() < kMiB) {
      const qint64 n = std::min<qint64>(chunk.size(), kTotal - queued);
      phone.Socket().write(chunk.constData(), n);
      queued += n;
    }
  };
  QObject::connect(&phone.Socket(), &QTcpSocket::bytesWritten, &phone.Socket(), refill);

  const long long baseline = MemoryInUseKiB();
  long long peak = baseline;
  long long ticksDuringFlood = 0;
  QTimer ticker;
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
    peak = std::max(peak, MemoryInUseKiB());
    if (arrived > 0 && arrived < kTotal) ++ticksDuringFlood;
  });
  ticker.start();
  const auto started = std::chrono::steady_clock::now();
  refill();
  ASSERT_TRUE(WaitFor([&] { return arrived >= kTotal; }, std::chrono::seconds(100)));
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  peak = std::max(peak, MemoryInUseKiB());
  std::printf(
      "flood: %lld MiB in %lld reads (largest %lld bytes) in %.1f s, %lld ticks; "
      "memory in use %lld KiB before, peak %lld KiB (+%lld KiB); process peak %lld KiB\n",
      kTotal / kMiB, reads, largestRead, seconds, ticksDuringFlood, baseline, peak, peak - baseline,
      PeakResidentKiB());

  EXPECT_EQ(arrived, kTotal);
  EXPECT_LE(largestRead, static_cast<qint64>(kLinkPolicy.readChunk));
  EXPECT_LT(peak - baseline, 32 * 1024) << "KiB of growth while 100 MiB came in";
  EXPECT_GT(ticksDuringFlood, 0);
  EXPECT_EQ(f.Window().statusLabel->text(), GbkToQString(texts::kStatusUnknown));

  // The link is still in order: a real report goes through at once.
  phone.Send("ZZTH;");
  EXPECT_TRUE(WaitFor(
      [&] { return f.Window().statusLabel->text() == GbkToQString(texts::kStatusInCall); }));
  phone.Disconnect();
  ExpectBatchCompletes(f);
}

}  // namespace phone_link_flood_test
}  // namespace dialer
