// 导出结果 as the program runs it: the save dialog it asks for, the copy of
// the rows it hands to the writer, the box when writing fails; and the table
// the writers read (GBK to UTF-8, local times, call seconds).
#include <gtest/gtest.h>

#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>

#include "common/fake_front_end.h"
#include "common/recording_journal.h"
#include "common/temp_dir.h"
#include "core/export/results_table.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace results_export_test {

using test::FakeFrontEnd;

// What the writer was given, read out as the real writers read it.
struct Written {
  std::filesystem::path path;
  ExportFormat format = ExportFormat::Xlsx;
  std::vector<ResultRow> rows;
};

class FakeWriter final : public ResultsWriter {
 public:
  ExportOutcome outcome;
  // Set: Write waits until Release() or a stop.
  bool holdOpen = false;

  ExportOutcome Write(const ResultsTable& table, const std::filesystem::path& path,
                      ExportFormat format, std::stop_token stop) override {
    Written written{path, format, {}};
    written.rows.push_back(table.Header());
    for (int i = 0; i < table.RowCount(); ++i) table.FillRow(i, written.rows.emplace_back());
    std::unique_lock lock(mutex_);
    writes_.push_back(std::move(written));
    // Looks at the stop token every few milliseconds rather than being woken
    // by a stop callback: under wine, the standard library's wait for a stop
    // callback that runs on the stopping thread was seen to hang now and
    // then (one round in a few dozen), which no notify order can mend.
    while (holdOpen && !stop.stop_requested())
      released_.wait_for(lock, std::chrono::milliseconds(5));
    return stop.stop_requested() ? ExportOutcome{ExportFailure::Stopped, "stopped"} : outcome;
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    holdOpen = false;
    released_.notify_all();
  }
  std::vector<Written> Writes() {
    const std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<Written> writes_;
};

constexpr std::int64_t kNow = 1765612800 + 9 * 3600 + 7 * 60;  // some morning in 2025

struct Rig {
  FakeFrontEnd front;
  FakeWriter writer;
  std::unique_ptr<DialerProgram> program;
  // After the program, as the composition roots hold it: gone first.
  std::unique_ptr<BackgroundWork> work = std::make_unique<BackgroundWork>(front);
  test::TempDir dir;

  Rig() {
    program = std::make_unique<DialerProgram>(front, [] { return kNow; });
    program->UseResultsWriter(writer);
    program->UseBackgroundWork(*work);
  }
  void Import(const std::string& lines) {
    program->Handle(events::NumberFileChosen{dir.Write("numbers.txt", lines)});
  }
  // Chooses the command with the dialog answering `answer`, and waits for
  // the worker's outcome to come back.
  void Export(const std::filesystem::path& answer) {
    front.saveAnswer = answer;
    program->Handle(events::MenuChosen{MenuCommand::Export, -1});
    if (!answer.empty()) {
      ASSERT_TRUE(front.RunPostedTask());
    }
  }
};

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

TEST(ResultsExport, AsksForTheFileInTheImportFolderWithTheTimedNameAndBothTypes) {
  Rig rig;
  rig.Import("13800138000\r\n");
  rig.Export({});

  ASSERT_EQ(rig.front.saveRequests.size(), 1u);
  const SaveFileRequest& request = rig.front.saveRequests[0];
  EXPECT_EQ(request.startFolder, rig.dir.Path());
  std::time_t now = kNow;
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M", std::localtime(&now));
  EXPECT_EQ(Utf8(request.suggestedName.u8string()), Utf8(u8"拨号结果_") + stamp);
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].caption, texts::kXlsxFilterName);
  EXPECT_EQ(request.filters[0].pattern, "*.xlsx");
  EXPECT_EQ(request.filters[1].caption, texts::kCsvFilterName);
  EXPECT_EQ(request.filters[1].pattern, "*.csv");
  // Cancelled: nothing written, nothing said.
  EXPECT_TRUE(rig.writer.Writes().empty());
  EXPECT_TRUE(rig.front.boxes.empty());
  EXPECT_FALSE(rig.program->Exporting());
}

TEST(ResultsExport, WritesTheRowsAsTheyWereWhenChosenInTheTypeOfTheExtension) {
  Rig rig;
  rig.Import("13800138000\r\n0571\r\n\r\n");
  rig.program->Handle(events::MenuChosen{MenuCommand::Mark, 1});
  // The batch runs on while the dialog is open: a dial and a mark then are
  // not in the file.
  rig.front.whileSaveDialogOpen = [&rig] {
    rig.front.Accept("10.0.0.2:5000");
    rig.program->Handle(events::ClientEntered{"10.0.0.2:5000"});
    rig.program->Handle(events::StartClicked{});
    rig.program->Handle(events::Tick{});
    rig.program->Handle(events::MenuChosen{MenuCommand::Mark, 0});
  };
  rig.Export(rig.dir.Path() / "out.CSV");

  const auto writes = rig.writer.Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].format, ExportFormat::Csv);
  EXPECT_EQ(writes[0].path, rig.dir.Path() / "out.CSV");
  const auto& rows = writes[0].rows;
  ASSERT_EQ(rows.size(), 4u);
  const char* header[] = {"序号",     "电话号码", "状态",     "标注", "拨出时间", "接通时间",
                          "挂断时间", "通话秒数", "拨打次数", "姓名", "备注", "手机"};
  for (int i = 0; i < kResultColumnCount; ++i)
    EXPECT_EQ(rows[0][i].text, Utf8(reinterpret_cast<const char8_t*>(header[i]))) << i;
  EXPECT_EQ(rows[1][0].text, "1");
  EXPECT_EQ(rows[1][0].number, 1);
  EXPECT_EQ(rows[1][1].text, "13800138000");
  EXPECT_FALSE(rows[1][1].number);  // the phone number stays text
  EXPECT_EQ(rows[1][3].text, "");   // marked only while the dialog was open
  EXPECT_EQ(rows[1][4].text, "");   // dialled only then too
  EXPECT_EQ(rows[2][1].text, "0571");
  EXPECT_EQ(rows[2][3].text, Utf8(u8"标注"));
  EXPECT_EQ(rows[3][1].text, "");

  rig.Export(rig.dir.Path() / "out.xlsx");
  ASSERT_EQ(rig.writer.Writes().size(), 2u);
  EXPECT_EQ(rig.writer.Writes()[1].format, ExportFormat::Xlsx);
  EXPECT_FALSE(rig.writer.Writes()[1].rows[1][4].text.empty());
  for (const auto& box : rig.front.boxes) EXPECT_FALSE(box.text.starts_with(texts::kExportFailed));
}

TEST(ResultsExport, TheTimesOfAListPickedUpAgainAreWritten) {
  test::RecordingJournal earlier;
  earlier.imports[0] = "111\r\n222\r\n";
  earlier.cells[{0, StatusColumn}] = Text(texts::kRowDone);
  earlier.times[0] = CallTimes{kNow, kNow + 5, kNow + 65, 1};
  earlier.place = BatchPlace{1, false, true, {}};
  test::FakeJournalStore journals;
  journals.earlier = {earlier};
  Rig rig;
  rig.program->Handle(events::ListenSucceeded{journals});  // the box's answer: OK, continue
  ASSERT_EQ(rig.program->Rows().RowCount(), 2);
  rig.Export(rig.dir.Path() / "after.csv");
  const auto rows = rig.writer.Writes().at(0).rows;
  EXPECT_FALSE(rows[1][4].text.empty());
  EXPECT_EQ(rows[1][7].number, 60);
  EXPECT_TRUE(rows[2][4].text.empty());
}

TEST(ResultsExport, AFailureIsOneBoxSayingWhy) {
  const struct {
    ExportFailure failure;
    std::string_view reason;
  } cases[] = {
      {ExportFailure::NoPermission, texts::kExportNoPermission},
      {ExportFailure::DiskFull, texts::kExportDiskFull},
      {ExportFailure::FileInUse, texts::kExportFileInUse},
      {ExportFailure::NoFolder, texts::kExportNoFolder},
      {ExportFailure::Other, texts::kExportOther},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.writer.outcome = ExportOutcome{c.failure, "why"};
    rig.Export("/nowhere/out.xlsx");
    ASSERT_EQ(rig.front.boxes.size(), 1u);
    EXPECT_EQ(rig.front.boxes[0].text, std::string(texts::kExportFailed) + std::string(c.reason));
    EXPECT_EQ(rig.front.boxes[0].title, texts::kDefaultMessageTitle);
    EXPECT_FALSE(rig.program->Exporting());
  }
}

TEST(ResultsExport, OneAtATimeAndTheProgramMayEndWhileOneIsWritten) {
  Rig rig;
  rig.Import("1\r\n");
  rig.writer.holdOpen = true;
  rig.front.saveAnswer = rig.dir.Path() / "a.xlsx";
  rig.program->Handle(events::MenuChosen{MenuCommand::Export, 0});
  EXPECT_TRUE(rig.program->Exporting());
  // A second choice meanwhile asks nothing and writes nothing.
  rig.program->Handle(events::MenuChosen{MenuCommand::Export, 0});
  EXPECT_EQ(rig.front.saveRequests.size(), 1u);
  rig.writer.Release();
  ASSERT_TRUE(rig.front.RunPostedTask());
  EXPECT_FALSE(rig.program->Exporting());
  EXPECT_EQ(rig.writer.Writes().size(), 1u);

  // Ending the program stops the writer and waits for it; its outcome,
  // coming late, finds nothing to act on.
  rig.writer.holdOpen = true;
  rig.program->Handle(events::MenuChosen{MenuCommand::Export, 0});
  rig.work.reset();
  rig.program.reset();
  EXPECT_FALSE(rig.front.RunPostedTask(std::chrono::seconds(0)));
  EXPECT_TRUE(rig.front.boxes.empty());
}

TEST(ResultsTable, TheCopyHoldsEveryKindOfCellAsTheListShowsIt) {
  RowStore rows;
  const std::string file = "13800138000\r\n0571\n\r\n555";
  rows.AppendNumberText(NumberText{ByteBlock::Copy(file), file.size()});
  rows.AppendNumberText(NumberText{ByteBlock::Copy("7"), 1});
  rows.AppendRow();  // a row of no import
  rows.SetCellText(0, StatusColumn, texts::kRowDone);
  rows.SetCellText(0, MarkColumn, texts::kRowMark);
  rows.SetCellText(1, SerialColumn, "x1");
  rows.SetCellText(1, NumberColumn, "\xC4\xFA");
  rows.SetCellText(2, StatusColumn, "other, text");
  rows.SetCellText(5, NumberColumn, "10086");
  const ResultsSnapshot snapshot(rows, RowTimes());
  ASSERT_EQ(snapshot.RowCount(), rows.RowCount());
  for (int row = 0; row < rows.RowCount(); ++row)
    for (int column = 0; column < kColumnCount; ++column)
      EXPECT_EQ(snapshot.Cell(row, column), rows.CellText(row, column)) << row << "," << column;
}

TEST(ResultsTable, GbkBecomesUtf8AndWhatIsNotGbkBecomesReplacementCharacters) {
  FakeFrontEnd front;
  const auto decode = [&front](std::string_view pairs) { return front.GbkPairsToUtf16(pairs); };
  const struct {
    std::string gbk;
    std::u8string utf8;
  } cases[] = {
      {"138 0013", u8"138 0013"},
      {"\xC4\xFA\xBA\xC3,1", u8"您好,1"},
      {"\x80"
       "1\xFF",
       u8"\uFFFD1\uFFFD"},
      {"\xC4"
       "1",
       u8"\uFFFD1"},             // a lead byte before ASCII: the ASCII stays
      {"1\xC4", u8"1\uFFFD"},    // a lead byte at the end
      {"\xA1\xA1", u8"\uFFFD"},  // a whole pair the table leaves undefined
  };
  for (const auto& c : cases) EXPECT_EQ(GbkToUtf8(c.gbk, decode), Utf8(c.utf8)) << c.gbk;
}

TEST(ResultsTable, TimesInLocalTimeAndSecondsOnlyForACallTakenAndEnded) {
  RowStore rows;
  for (int i = 0; i < 5; ++i) rows.AppendRow();
  rows.SetCellText(0, SerialColumn, "007");
  RowTimes times;
  times.Set(0, CallTimes{kNow, kNow + 5, kNow + 65, 1});
  times.Set(1, CallTimes{kNow, 0, kNow + 30, 1});          // never taken
  times.Set(2, CallTimes{kNow, kNow + 5, 0, 1});           // still in the call
  times.Set(3, CallTimes{kNow, kNow + 50, kNow + 40, 1});  // the clock was set back
  FakeFrontEnd front;
  const ResultsTable table(
      std::make_shared<const ResultsSnapshot>(rows, times),
      [&front](std::string_view pairs) { return front.GbkPairsToUtf16(pairs); },
      [&front](std::int64_t seconds) { return front.LocalTime(seconds); });
  ASSERT_EQ(table.RowCount(), 5);
  ResultRow row;
  table.FillRow(0, row);
  EXPECT_FALSE(row[0].number);  // "007" is text: a number would lose its zeros
  std::time_t now = kNow;
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  EXPECT_EQ(row[4].text, stamp);
  EXPECT_EQ(row[7].text, "60");
  EXPECT_EQ(row[7].number, 60);
  const std::string expectedSeconds[] = {"60", "", "", "", ""};
  for (int i = 0; i < 5; ++i) {
    table.FillRow(i, row);
    EXPECT_EQ(row[7].text, expectedSeconds[i]) << i;
    EXPECT_EQ(row[5].text.empty(), i == 1 || i == 4) << i;
    EXPECT_EQ(row[6].text.empty(), i == 2 || i == 4) << i;
  }
}

}  // namespace results_export_test
}  // namespace dialer
