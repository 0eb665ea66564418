// A table dropped or chosen: its rows with names and remarks, the boxes that
// say what was taken (or why nothing was), 号码有误 rows passed over, and
// names and remarks kept by the journal and written by the export.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>

#include "common/fake_front_end.h"
#include "common/platform_gbk.h"
#include "common/platform_gbk_encoder.h"
#include "common/recording_journal.h"
#include "common/temp_dir.h"
#include "core/export/results_table.h"
#include "core/import/import_texts.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"
#include "core/work/background_work.h"

namespace dialer {
namespace table_import_program_test {

// 序号,姓名,电话,备注 in GBK as Chinese spreadsheets save it: 张三, 李四, 王五;
// 李四's number was saved in exponent form and cannot be dialled.
const std::string kGbkCsv =
    "\xD0\xF2\xBA\xC5,\xD0\xD5\xC3\xFB,\xB5\xE7\xBB\xB0,\xB1\xB8\xD7\xA2\r\n"
    "1,\xD5\xC5\xC8\xFD,13800138000,\"\xC0\xCF\xBF\xCD\xBB\xA7,VIP\"\r\n"
    "2,\xC0\xEE\xCB\xC4,1.38E+10,\r\n"
    "3,\xCD\xF5\xCE\xE5,13900139000,\"line\nbreak\"\r\n"
    "4,\xD5\xC5\xC8\xFD,138-0013-8000,\r\n";
const Text kZhang = "\xD5\xC5\xC8\xFD";
const Text kWang = "\xCD\xF5\xCE\xE5";

// Names are Chinese: the platform's own GBK, not the few characters the
// fake knows.
struct GbkFrontEnd final : test::FakeFrontEnd {
  Text Utf16ToGbk(std::u16string_view units) override { return test::EncodeGbk(units); }
  std::u16string GbkPairsToUtf16(std::string_view pairs) override {
    return test::DecodeGbkPairs(pairs);
  }
  WorkerConversions ConversionsForWorkers() override {
    return {test::DecodeGbkPairs, [](std::int64_t) { return std::optional<std::tm>(); },
            test::EncodeGbk};
  }
};

struct Rig {
  test::TempDir dir;
  GbkFrontEnd front;
  DialerProgram program{front};
  Rig() { front.dataFolder = dir.Path(); }
  const RowStore& Rows() const { return program.Rows(); }
  std::string Column(int column) const {
    std::string out;
    for (int row = 0; row < Rows().RowCount(); ++row)
      out += (row ? "|" : "") + Rows().CellText(row, column);
    return out;
  }
};

TEST(TableImportProgramTest, GbkCsvGivesNamesRemarksASummaryThenTheRepeatsBox) {
  Rig rig;
  rig.front.answer = MessageResult::Ok;
  rig.program.Handle(events::FilesDropped{{rig.dir.Write("客户.csv", kGbkCsv)}});

  EXPECT_EQ(rig.Column(SerialColumn), "1|2|3|4");
  EXPECT_EQ(rig.Column(NumberColumn), "13800138000|1.38E+10|13900139000|138-0013-8000");
  EXPECT_EQ(rig.Column(NameColumn), kZhang + "|\xC0\xEE\xCB\xC4|" + kWang + "|" + kZhang);
  EXPECT_EQ(rig.Rows().CellText(0, RemarkColumn), "\xC0\xCF\xBF\xCD\xBB\xA7,VIP");
  EXPECT_EQ(rig.Rows().CellText(2, RemarkColumn), "line\nbreak");
  EXPECT_EQ(rig.Rows().CellText(1, StatusColumn), texts::kRowBadNumber);
  EXPECT_EQ(rig.Rows().CellText(3, StatusColumn), texts::kRowRepeated);

  // What was taken first, then the repeats, one box after the other.
  ASSERT_EQ(rig.front.boxes.size(), 2u);
  EXPECT_TRUE(rig.front.boxes[0].text.starts_with(
      ConcatText({texts::kImportHead, "4", texts::kImportRows})))
      << rig.front.boxes[0].text;
  EXPECT_NE(rig.front.boxes[0].text.find(texts::kImportBadNumbersHead), std::string::npos);
  EXPECT_EQ(rig.front.boxes[0].title, texts::kDefaultMessageTitle);
  EXPECT_TRUE(rig.front.boxes[1].text.starts_with(texts::kRepeatsHead));

  // The batch passes over 号码有误 and 重复, and the label names the row.
  rig.front.Accept("A");
  rig.program.Handle(events::ClientEntered{"A"});
  rig.program.Handle(events::StartClicked{});
  for (int i = 0; i < 2; ++i) {
    rig.program.Handle(events::Tick{});
    rig.program.Handle(events::DataArrived{"A", "BCDH;ZZTH;DHGD;"});
  }
  for (int i = 0; i < 3; ++i) rig.program.Handle(events::Tick{});
  const TextList dialled = {ConcatText({texts::kDialPrefix, "13800138000"}),
                            ConcatText({texts::kDialPrefix, "13900139000"})};
  EXPECT_EQ(rig.front.sent, dialled);
  EXPECT_EQ(DialingLabelText(rig.program.Rows(), 2),
            ConcatText({texts::kDialingNow, kWang, " 13900139000"}));
}

// Nothing of the list is lost when a table cannot be read: one box that
// says which file and why, and a line in the diagnostics.
TEST(TableImportProgramTest, ATableThatCannotBeReadLeavesTheListAsItWas) {
  const struct {
    const char* name;
    std::string bytes;
    std::string_view reason;
  } cases[] = {
      {"unclosed quote", "电话,备注\n13800138000,\"never closed\n", texts::kReasonUnclosedQuote},
      {"no number column", "a,b\nx,y\n", texts::kNoNumberColumn},
      {"binary bytes", std::string("13800138000\0\x01\x02", 14), texts::kReasonNotText},
      {"a cell past its size", "电话\n" + std::string(200 * 1024, '1') + "\n",
       texts::kReasonCellTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.program.Handle(events::NumberFileChosen{rig.dir.Write("a.txt", "111\r\n222")});
    rig.program.Handle(events::FilesDropped{{rig.dir.Write("bad.csv", c.bytes)}});
    EXPECT_EQ(rig.Column(NumberColumn), "111|222");
    ASSERT_EQ(rig.front.boxes.size(), 1u);
    const Text& box = rig.front.boxes[0].text;
    EXPECT_TRUE(box.starts_with(
        ConcatText({texts::kCannotRead, texts::kFileOpen, "bad.csv", texts::kFileClose})))
        << box;
    EXPECT_NE(box.find(c.reason), std::string::npos) << box;
    ASSERT_FALSE(rig.front.diagnostics.empty());
    EXPECT_NE(rig.front.diagnostics.back().find("bad.csv"), std::string::npos);
  }
}

TEST(TableImportProgramTest, NamesAndRemarksComeBackWithTheListAndGoToTheExport) {
  test::FakeJournalStore store;
  {
    Rig rig;
    rig.program.Handle(events::ListenSucceeded{store});
    rig.program.Handle(events::NumberFileChosen{rig.dir.Write("a.txt", "111")});
    rig.program.Handle(events::NumberFileChosen{rig.dir.Write("b.CSV", kGbkCsv)});
    store.earlier.push_back(store.session);
  }
  Rig next;
  next.program.Handle(events::ListenSucceeded{store});
  EXPECT_EQ(next.Column(NumberColumn), "111|13800138000|1.38E+10|13900139000|138-0013-8000");
  EXPECT_EQ(next.Column(SerialColumn), "1|1|2|3|4");
  EXPECT_EQ(next.Column(NameColumn), "|" + kZhang + "|\xC0\xEE\xCB\xC4|" + kWang + "|" + kZhang);
  EXPECT_EQ(next.Rows().CellText(3, RemarkColumn), "line\nbreak");
  EXPECT_EQ(next.Rows().CellText(2, StatusColumn), texts::kRowBadNumber);

  const auto snapshot = std::make_shared<const ResultsSnapshot>(next.Rows(), next.program.Times());
  const ResultsTable table(
      snapshot, [&next](std::string_view pairs) { return next.front.GbkPairsToUtf16(pairs); },
      [](std::int64_t) { return std::optional<std::tm>(); });
  EXPECT_EQ(table.Header()[9].text, "\xE5\xA7\x93\xE5\x90\x8D");   // 姓名
  EXPECT_EQ(table.Header()[10].text, "\xE5\xA4\x87\xE6\xB3\xA8");  // 备注
  EXPECT_EQ(table.Header()[3].text, "\xE6\xA0\x87\xE6\xB3\xA8");   // 标注 keeps its place
  ResultRow row;
  table.FillRow(3, row);
  EXPECT_EQ(row[1].text, "13900139000");
  EXPECT_EQ(row[9].text, "\xE7\x8E\x8B\xE4\xBA\x94");  // 王五
  EXPECT_EQ(row[10].text, "line\nbreak");
}

// A workbook reader that reads two rows, tells the test it is at 37% and
// waits until the test lets it go on (or the program's end stops it).
class GatedReader final : public TableFileReader {
 public:
  TableFileKind Recognise(const std::filesystem::path& path, const FileOpener&) override {
    return path.extension() == ".xlsx" ? TableFileKind::Table : TableFileKind::NotTable;
  }
  TableFileOutcome Read(const std::filesystem::path& path, const FileOpener& open,
                        const SheetChooser&, TableSink& sink, std::stop_token stop) override {
    // The program opened the file for it; a second open would be the front
    // end called from this thread.
    TableFileOutcome outcome;
    if (!open(path) || open(path)) {
      outcome.failure = TableError::kCannotOpen;
      return outcome;
    }
    const std::string number = "1380000000" + path.stem().string();
    const TableCell header[] = {{"phone", CellKind::kText}, {"name", CellKind::kText}};
    const TableCell row[] = {{number, CellKind::kText},
                             {"\xD5\xC5\xC8\xFD", CellKind::kText, true}};
    sink.Row(header);
    sink.Row(row);
    sink.Progress(37, 100);
    // The stop wakes the wait under the mutex, so that it cannot come between
    // the wait's look at it and its sleep. (The condition variable's own wait
    // with a stop token lost that wake-up under wine, once in a few hundred.)
    const std::stop_callback wake(stop, [this] {
      const std::lock_guard lock(mutex_);
      changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    ++reached_;
    changed_.notify_all();
    changed_.wait(lock, [this, &stop] { return released_ || stop.stop_requested(); });
    if (!released_) {
      outcome.failure = TableError::kStopped;
      return outcome;
    }
    sink.Row(row);
    outcome.rows = 3;
    return outcome;
  }
  void WaitUntilReached(int reads) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this, reads] { return reached_ >= reads; });
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int reached_ = 0;
  bool released_ = false;
};

// The journal's store outlives the program that writes into it.
struct WorkerRig : Rig {
  test::FakeJournalStore& store;
  GatedReader reader;
  std::unique_ptr<BackgroundWork> work = std::make_unique<BackgroundWork>(front);
  explicit WorkerRig(test::FakeJournalStore& journals) : store(journals) {
    front.answer = MessageResult::Ok;
    program.UseBackgroundWork(*work);
    program.UseTableReader(reader);
    program.SetImportProgressTimesForTests(std::chrono::milliseconds(0),
                                           std::chrono::milliseconds(1));
    program.Handle(events::ListenSucceeded{store});
  }
  ~WorkerRig() { work.reset(); }
};

// While a table is read the window's events go on; files that come meanwhile
// wait their turn, the label says how far the read has come, and the rows
// join the list (and the journal) once each, in the order the files came.
TEST(TableImportProgramTest, ATableIsReadOnAWorkerWhileEventsGoOnAndLaterFilesWait) {
  test::FakeJournalStore store;
  WorkerRig rig(store);
  rig.program.Handle(events::FilesDropped{{rig.dir.Write("1.xlsx", "x")}});
  EXPECT_TRUE(rig.program.Importing());
  rig.program.Handle(events::FilesDropped{
      {rig.dir.Write("b.txt", "111\r\n13800000001"), rig.dir.Write("2.xlsx", "x")}});
  rig.program.Handle(events::Tick{});
  rig.program.Handle(events::ListKey{'1', 0});
  EXPECT_EQ(rig.Rows().RowCount(), 0);

  rig.reader.WaitUntilReached(1);
  // Only the progress can come back while the reader waits.
  ASSERT_TRUE(rig.front.RunPostedTask());
  EXPECT_EQ(rig.program.DialingText(), ConcatText({texts::kImporting, "37%"}));
  EXPECT_EQ(rig.Rows().RowCount(), 0);

  rig.reader.Release();
  while (rig.program.Importing()) ASSERT_TRUE(rig.front.RunPostedTask());
  EXPECT_EQ(rig.program.DialingText(), "");
  EXPECT_EQ(rig.Column(NumberColumn),
            "13800000001|13800000001|111|13800000001|13800000002|13800000002");
  EXPECT_EQ(rig.Column(NameColumn), kZhang + "|" + kZhang + "|||" + kZhang + "|" + kZhang);
  EXPECT_EQ(rig.Column(SerialColumn), "1|2|1|2|1|2");
  std::vector<int> recorded;
  for (const auto& [first, text] : rig.store.session.imports) recorded.push_back(first);
  EXPECT_EQ(recorded, (std::vector<int>{0, 2, 4}));

  // Each drop: a summary per table, then one repeats box for the drop.
  std::vector<std::string> heads;
  for (const auto& box : rig.front.boxes)
    heads.push_back(box.text.starts_with(texts::kImportHead)    ? "summary"
                    : box.text.starts_with(texts::kRepeatsHead) ? "repeats"
                                                                : box.text);
  EXPECT_EQ(heads, (std::vector<std::string>{"summary", "repeats", "summary", "repeats"}));
}

// The program's end while a table is read: the read stops, nothing comes back.
TEST(TableImportProgramTest, TheEndWhileATableIsReadStopsItAndKeepsTheListAsItWas) {
  test::FakeJournalStore store;
  WorkerRig rig(store);
  rig.program.Handle(events::NumberFileChosen{rig.dir.Write("a.txt", "111")});
  rig.program.Handle(events::FilesDropped{{rig.dir.Write("1.xlsx", "x")}});
  rig.reader.WaitUntilReached(1);
  rig.program.Handle(events::Exit{});
  rig.work.reset();
  EXPECT_EQ(rig.Column(NumberColumn), "111");
  EXPECT_EQ(rig.store.session.imports.size(), 1u);
}

}  // namespace table_import_program_test
}  // namespace dialer
