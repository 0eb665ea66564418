// A large number file is read on a worker while the window goes on: the
// label says how far the read has come, files that come meanwhile wait their
// turn, and the journal has the text before its rows are shown. Small files
// are still taken at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "common/fake_front_end.h"
#include "common/platform_calls.h"
#include "common/recording_journal.h"
#include "common/temp_dir.h"
#include "core/import/text_read.h"
#include "core/program/dialer_program.h"
#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"
#include "core/work/background_work.h"
#include "unit_support.h"

namespace dialer {
namespace text_import_worker_test {

// Lines of 13 bytes ("1380000NNNN\r\n", numbers repeating from 10,000 on)
// after a UTF-8 mark, and a last line of nines: 128 KiB in all, so the first
// piece read is half the file.
std::string Utf8Numbers() {
  std::string bytes = "\xEF\xBB\xBF";
  for (int i = 0; bytes.size() + 13 <= 128 * 1024; ++i) {
    const std::string digits = std::to_string(10000 + i % 10000).substr(1);
    bytes += "1380000" + digits + "\r\n";
  }
  bytes.resize(128 * 1024, '9');
  return bytes;
}

// The worker's converter stops at its first call until the test lets it go
// on, or finds no memory.
struct GatedFrontEnd final : test::FakeFrontEnd {
  WorkerConversions ConversionsForWorkers() override {
    WorkerConversions conversions = FakeFrontEnd::ConversionsForWorkers();
    conversions.utf16ToGbk = [this](std::u16string_view units) {
      if (outOfMemory) throw AllocationFailure(4096);
      {
        std::unique_lock lock(mutex);
        ++calls;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
      }
      return Text(units.begin(), units.end());
    };
    return conversions;
  }
  void WaitUntilConverting() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return calls > 0; });
  }
  void Release() {
    const std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  bool released = false;
  bool outOfMemory = false;
};

struct Rig {
  test::TempDir dir;
  test::FakeJournalStore store;
  GatedFrontEnd front;
  DialerProgram program{front};
  std::unique_ptr<BackgroundWork> work = std::make_unique<BackgroundWork>(front);
  Rig() {
    front.dataFolder = dir.Path();
    front.answer = MessageResult::Ok;
    program.UseBackgroundWork(*work);
    program.SetImportProgressTimesForTests(std::chrono::milliseconds(0),
                                           std::chrono::milliseconds(1));
    program.SetReadOnWorkerBytesForTests(64 * 1024);
    program.Handle(events::ListenSucceeded{store});
  }
  ~Rig() {
    front.Release();
    work.reset();
  }
  std::string Numbers(int from, int to) const {
    std::string out;
    for (int row = from; row < to; ++row) out += program.Rows().CellText(row, NumberColumn) + "\n";
    return out;
  }
};

TEST(TextImportWorkerTest, ALargeFileIsReadOnAWorkerWithProgressAndLaterFilesWait) {
  Rig rig;
  std::vector<int> shownWhenRecorded;
  rig.store.session.onImport = [&] { shownWhenRecorded.push_back(rig.program.Rows().RowCount()); };

  // Below the size a worker takes: at once, as before.
  rig.program.Handle(events::NumberFileChosen{rig.dir.Write("small.txt", "111\r\n13800000001")});
  EXPECT_EQ(rig.program.Rows().RowCount(), 2);
  EXPECT_FALSE(rig.program.Importing());

  const std::string big = Utf8Numbers();
  rig.program.Handle(events::FilesDropped{
      {rig.dir.Write("big.txt", big), rig.dir.Write("after.txt", "13800000002")}});
  EXPECT_TRUE(rig.program.Importing());
  rig.program.Handle(events::Tick{});
  rig.program.Handle(events::ListKey{'1', 0});
  EXPECT_EQ(rig.program.Rows().RowCount(), 2);

  rig.front.WaitUntilConverting();
  // Only the progress can come back while the read waits.
  ASSERT_TRUE(rig.front.RunPostedTask());
  EXPECT_EQ(rig.program.DialingText(), ConcatText({texts::kImporting, "50%"}));
  EXPECT_EQ(rig.program.Rows().RowCount(), 2);

  rig.front.Release();
  while (rig.program.Importing()) ASSERT_TRUE(rig.front.RunPostedTask());
  EXPECT_EQ(rig.program.DialingText(), "");

  // The text's rows, then the file that waited; serials from 1 in each.
  std::string lines = big.substr(3);
  std::erase(lines, '\r');
  const int bigRows = static_cast<int>(std::ranges::count(lines, '\n')) + 1;
  const int rows = rig.program.Rows().RowCount();
  ASSERT_EQ(rows, 2 + bigRows + 1);
  EXPECT_EQ(rig.Numbers(2, 12), lines.substr(0, 120));
  EXPECT_EQ(rig.Numbers(rows - 2, rows), lines.substr(lines.rfind('\n') + 1) + "\n13800000002\n");
  EXPECT_EQ(rig.program.Rows().CellText(2, SerialColumn), "1");
  EXPECT_EQ(rig.program.Rows().CellText(rows - 1, SerialColumn), "1");

  // Each text recorded once, before any of its rows was shown.
  EXPECT_EQ(shownWhenRecorded, (std::vector<int>{0, 2, rows - 1}));
  EXPECT_EQ(rig.store.session.imports[2].substr(0, 13), "13800000000\r\n");
  EXPECT_EQ(rig.store.session.imports[2].size(), big.size() - 3);

  // One repeats box for the drop, after its last file.
  ASSERT_EQ(rig.front.boxes.size(), 1u);
  EXPECT_TRUE(rig.front.boxes[0].text.starts_with(texts::kRepeatsHead));
  EXPECT_EQ(rig.program.Rows().CellText(rows - 1, StatusColumn), texts::kRowRepeated);
}

// The check after an import goes a slice of rows at a time, with the
// events that came meanwhile between slices: repeats are found across the
// slices' edges, do-not-call rows are marked before any slice, and a file
// dropped meanwhile waits for the check and its box.
TEST(TextImportWorkerTest, TheCheckAfterAnImportGoesASliceAtATime) {
  Rig rig;
  rig.front.Release();
  rig.program.SetRepeatCheckSliceForTests(4);
  std::ofstream(rig.program.DoNotCallFile(), std::ios::binary) << "13800000008\r\n";
  rig.program.Handle(events::NumberFileChosen{rig.dir.Write("first.txt", "13800000001")});
  ASSERT_FALSE(rig.program.Importing());

  //                  row: 1            2            3            4 (slice edge after it)
  const std::string text =
      "13800000002\r\n13800000003\r\n13800000004\r\n+86 138 0000 0001\r\n"
      // 5           6            7            8
      "13800000005\r\n13800000003\r\n13800000008\r\n13800000009\r\n"
      // 9           10
      "13800000009\r\n13800000002";
  rig.program.Handle(events::NumberFileChosen{rig.dir.Write("second.txt", text)});
  EXPECT_TRUE(rig.program.Importing());
  EXPECT_EQ(rig.program.Rows().CellText(7, StatusColumn), texts::kRowDoNotCall);
  EXPECT_EQ(rig.program.DialingText(), ConcatText({texts::kImporting, "100%"}));
  rig.program.Handle(events::FilesDropped{{rig.dir.Write("later.txt", "13900000000")}});
  rig.program.Handle(events::Tick{});
  EXPECT_EQ(rig.program.Rows().RowCount(), 11);
  EXPECT_TRUE(rig.front.boxes.empty());

  while (rig.program.Importing()) ASSERT_TRUE(rig.front.RunPostedTask());
  ASSERT_EQ(rig.front.boxes.size(), 1u);
  EXPECT_TRUE(rig.front.boxes[0].text.starts_with(texts::kRepeatsHead));
  std::vector<int> repeated;
  for (int row = 0; row < rig.program.Rows().RowCount(); ++row)
    if (rig.program.Rows().CellHolds(row, StatusColumn, texts::kRowRepeated))
      repeated.push_back(row);
  EXPECT_EQ(repeated, (std::vector<int>{4, 6, 9, 10}));
  EXPECT_EQ(rig.program.Rows().CellText(11, NumberColumn), "13900000000");
  EXPECT_EQ(rig.program.DialingText(), "");
}

// Memory that runs out on the worker is what it is on the event thread: the
// program's fatal error, with nothing of the file in the list or the journal.
TEST(TextImportWorkerTest, MemoryThatRunsOutOnTheWorkerIsFatalAsOnTheEventThread) {
  Rig rig;
  rig.front.outOfMemory = true;
  rig.program.Handle(events::NumberFileChosen{rig.dir.Write("big.txt", Utf8Numbers())});
  try {
    while (rig.program.Importing()) ASSERT_TRUE(rig.front.RunPostedTask());
    ADD_FAILURE() << "no fatal error";
  } catch (const test::FatalErrorRaised& raised) {
    EXPECT_EQ(raised.message, AllocationFailureMessage(4096));
  }
  EXPECT_EQ(rig.program.Rows().RowCount(), 0);
  EXPECT_TRUE(rig.store.session.imports.empty());
}

// The read tells how far it has come, up to the whole file, and gives nothing
// once its stop is asked.
TEST(TextImportWorkerTest, TheReadTellsItsProgressAndStopsWhenAsked) {
  test::TempDir dir;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"GBK", std::string(300 * 1024, '1')},
      {"UTF-16 LE",
       [] {
         std::string bytes = "\xFF\xFE";
         for (int i = 0; i < 100 * 1024; ++i) bytes += std::string("3\0", 2);
         return bytes;
       }()},
      {"UTF-8", "\xEF\xBB\xBF" + std::string(200 * 1024, '2')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.Write("n.txt", c.bytes);
    std::vector<std::uint64_t> told;
    const NumberText text = ReadNumberFile(path, test::OpenForReading, {}, kReadPieceBytes,
                                           [&](std::uint64_t done, std::uint64_t total) {
                                             EXPECT_EQ(total, c.bytes.size());
                                             told.push_back(done);
                                             return true;
                                           });
    ASSERT_GE(told.size(), 2u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), c.bytes.size());
    EXPECT_GT(text.end, 0u);

    int calls = 0;
    const NumberText stopped =
        ReadNumberFile(path, test::OpenForReading, {}, kReadPieceBytes,
                       [&](std::uint64_t, std::uint64_t) { return ++calls < 2; });
    EXPECT_EQ(stopped.end, 0u);
    EXPECT_EQ(calls, 2);

    std::stop_source stop;
    stop.request_stop();
    auto progress = std::make_shared<ImportProgress>();
    EXPECT_EQ(ReadText(path, test::OpenForReading, {}, progress, stop.get_token()).end, 0u);
    EXPECT_EQ(ReadText(path, test::OpenForReading, {}, progress, {}).lined.Lines(), 1u);
    EXPECT_EQ(progress->Percent(), 100);
  }
}

}  // namespace text_import_worker_test
}  // namespace dialer
