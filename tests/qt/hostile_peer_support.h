// Measures and a closing check shared by the tests of misbehaving peers: what
// the process holds, and that an ordinary phone can still run a batch after.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <initializer_list>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "common/process_status.h"
#include "core/link/message_codec.h"
#include "core/numbers/number_list.h"
#include "core/text/fixed_texts.h"
#include "number_list_test_support.h"
#include "phone_link_test_phone.h"
#include "qt/main_window.h"
#include "qt_test_support.h"

namespace dialer::test {

#if defined(__SANITIZE_ADDRESS__)
// ASan keeps freed blocks in quarantine, so the resident size grows whatever
// the program holds; the allocator's count of live bytes is the measure here.
inline long long MemoryInUseKiB() {
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes() / 1024);
}
#else
// The resident size: what a peer would grow if anything it caused were kept.
inline long long MemoryInUseKiB() { return StatusKiB("VmRSS"); }
#endif

// The process's peak resident size so far (VmHWM), for the figures.
inline long long PeakResidentKiB() { return StatusKiB("VmHWM"); }

inline int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// A phone that behaves connects, the batch is started with 按钮4 over three
// new rows, the phone plays each call it is asked for, and all three rows end
// up done with exactly their three dial commands sent. The list must have no
// rows yet and the batch must not have started.
inline void ExpectBatchCompletes(ProgramFixture& f) {
  using namespace std::chrono_literals;
  MainWindow& window = f.Window();
  const RowStore& list = f.Rows();
  ASSERT_EQ(list.RowCount(), 0);
  NumberFiles files;
  f.Import(files.Write("numbers.txt", "13800000001\r\n13800000002\r\n13800000003\r\n"));
  ASSERT_EQ(list.RowCount(), 3);
  Text expected;
  for (const char* number : {"13800000001", "13800000002", "13800000003"})
    expected += DialCommand(number);
  TestPhone phone(f.Port());
  ASSERT_TRUE(phone.WaitConnected());
  ASSERT_TRUE(WaitFor([&] { return f.Core().PhoneClient() == phone.ClientAddress(); }));

  QTest::mouseClick(window.startButton, Qt::LeftButton);
  window.timer->setInterval(50);  // the batch's rules, not its pace, are under test
  std::size_t answered = 0;
  const bool done = WaitFor(
      [&] {
        std::size_t dials = 0;
        for (std::size_t at = phone.Received().find(texts::kDialPrefix); at != Text::npos;
             at = phone.Received().find(texts::kDialPrefix, at + 1))
          ++dials;
        if (dials > answered) {
          answered = dials;
          phone.Send("BCDH;ZZTH;DHGD;");
        }
        return list.CellText(2, StatusColumn) == texts::kRowDone;
      },
      10s);
  QTest::mouseClick(window.stopButton, Qt::LeftButton);
  EXPECT_TRUE(done) << "rows done: " << list.CellText(0, StatusColumn) << ","
                    << list.CellText(1, StatusColumn) << "," << list.CellText(2, StatusColumn);
  EXPECT_EQ(phone.Received(), expected);
}

}  // namespace dialer::test
