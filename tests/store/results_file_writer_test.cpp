// The results files written for real: a table of cases written to .xlsx and
// .csv for tests/store/read_back_results.py to read back with openpyxl and
// Python's csv module, a list longer than a sheet, and the failures that must
// leave an older file whole and no temporary file behind.
#include "store/results_file_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/platform_calls.h"
#include "common/platform_gbk.h"
#include "common/temp_dir.h"
#include "core/numbers/row_store.h"

namespace dialer {
namespace results_file_writer_test {

// 2025-12-13 09:07:00 UTC and so on; the reader formats them in local time
// itself.
constexpr std::int64_t kDial = 1765616820;

struct Case {
  const char* why;
  std::string number, status, mark;  // GBK
  CallTimes times;
  // What the reader must find, UTF-8.
  std::string numberRead, statusRead, markRead;
};

const Case kCases[] = {
    {"every time",
     "13800138000",
     "OK",
     "\xC4\xFA\xBA\xC3",
     {kDial, kDial + 7, kDial + 67, 2},
     "13800138000",
     "OK",
     "您好"},
    {"leading zeros, never dialled", "0013800", "", "", {}, "0013800", "", ""},
    {"invalid GBK",
     "138\x80\xFF",
     "\xC4",
     "a\xC4 b",
     {kDial, 0, 0},
     "138\uFFFD\uFFFD",
     "\uFFFD",
     "a\uFFFD b"},
    {"comma and quotes",
     "1,2",
     "say \"hi\"",
     "\"",
     {kDial, 0, kDial + 30},
     "1,2",
     "say \"hi\"",
     "\""},
    {"line breaks", "1\r\n2", "a\nb", "c\rd", {}, "1\r\n2", "a\nb", "c\rd"},
    {"empty cells", "", "", "", {}, "", "", ""},
    {"a formula stays text", "=1+1", "+86", "@x", {}, "=1+1", "+86", "@x"},
};

std::shared_ptr<const ResultsSnapshot> Snapshot(const RowStore& rows, const RowTimes& times) {
  return std::make_shared<const ResultsSnapshot>(rows, times);
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void WriteExpected(const std::filesystem::path& file) {
  std::ostringstream json;
  json << "[";
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    json << (i ? "," : "") << "{\"serial\":" << i + 1 << ",\"number\":" << JsonString(c.numberRead)
         << ",\"status\":" << JsonString(c.statusRead) << ",\"mark\":" << JsonString(c.markRead)
         << ",\"dialled\":" << c.times.dialled << ",\"inCall\":" << c.times.inCall
         << ",\"ended\":" << c.times.ended << ",\"dials\":" << c.times.dials << "}";
  }
  json << "]";
  std::ofstream(file, std::ios::binary) << json.str();
}

ExportOutcome Write(const std::shared_ptr<const ResultsSnapshot>& snapshot,
                    const std::filesystem::path& path, ExportFormat format,
                    std::stop_token stop = {}, int rowsPerSheet = store::kXlsxRowsPerSheet) {
  FileResultsWriter writer(rowsPerSheet);
  return writer.Write(ResultsTable(snapshot, test::DecodeGbkPairs, test::LocalTime), path, format,
                      stop);
}

int FilesIn(const std::filesystem::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// Where the reader looks: DIALER_EXPORT_CHECK_DIR when the read-back test
// runs this one, else a folder of its own.
std::filesystem::path CheckFolder(const test::TempDir& own) {
  const char* given = std::getenv("DIALER_EXPORT_CHECK_DIR");
  return given != nullptr && *given ? std::filesystem::path(given) : own.Path();
}

TEST(ResultsRoundTrip, TheTableOfCasesToBothFormats) {
  RowStore rows;
  RowTimes times;
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    const int row = rows.AppendRow();
    rows.SetCellText(row, SerialColumn, std::to_string(i + 1));
    rows.SetCellText(row, NumberColumn, c.number);
    rows.SetCellText(row, StatusColumn, c.status);
    rows.SetCellText(row, MarkColumn, c.mark);
    // The name, the remark and the phone go through the same texts as the
    // mark and the status, in the last three columns (read_back_results.py
    // expects them so).
    rows.SetCellText(row, NameColumn, c.mark);
    rows.SetCellText(row, RemarkColumn, c.status);
    rows.SetCellText(row, PhoneColumn, c.mark);
    if (c.times.dialled != 0) times.Set(row, c.times);
  }
  test::TempDir own;
  const std::filesystem::path folder = CheckFolder(own);
  const auto snapshot = Snapshot(rows, times);
  // A Chinese file name, as the dialog suggests them.
  for (const char* name : {"拨号结果_cases.xlsx", "拨号结果_cases.csv"}) {
    const std::filesystem::path path =
        folder / std::u8string(reinterpret_cast<const char8_t*>(name));
    const ExportOutcome outcome =
        Write(snapshot, path, path.extension() == ".csv" ? ExportFormat::Csv : ExportFormat::Xlsx);
    EXPECT_EQ(outcome.failure, ExportFailure::None) << outcome.detail;
  }
  // The same table in sheets of three rows: the reader finds every sheet
  // with the header and the rows going on where the sheet before stopped.
  const ExportOutcome split = Write(snapshot, folder / "sheets.xlsx", ExportFormat::Xlsx, {}, 3);
  EXPECT_EQ(split.failure, ExportFailure::None) << split.detail;
  WriteExpected(folder / "expected.json");
}

// Excel's own sheet size, written once and read back by ResultsReadBackLarge
// (read_back_results.py --large runs it); the split itself is seen on sheets
// of three rows above, on both platforms.
TEST(ResultsRoundTrip, DISABLED_LargeAListLongerThanExcelsSheetGoesOnOnTheNext) {
  RowStore rows;
  std::string text;
  for (int i = 0; i < store::kXlsxRowsPerSheet + 3; ++i)
    text += std::to_string(13800000000LL + i) + "\r\n";
  NumberText numbers{ByteBlock::Copy(text), text.size()};
  ASSERT_EQ(rows.AppendNumberText(std::move(numbers)), store::kXlsxRowsPerSheet + 3);
  test::TempDir own;
  const ExportOutcome outcome =
      Write(Snapshot(rows, RowTimes()), CheckFolder(own) / "long.xlsx", ExportFormat::Xlsx);
  EXPECT_EQ(outcome.failure, ExportFailure::None) << outcome.detail;
}

TEST(ResultsRoundTrip, ACellLongerThanExcelTakesIsCutNotTheWholeFileLost) {
  RowStore rows;
  rows.SetCellText(rows.AppendRow(), MarkColumn, std::string(40000, 'x'));
  test::TempDir dir;
  const ExportOutcome outcome =
      Write(Snapshot(rows, RowTimes()), dir.Path() / "long-cell.xlsx", ExportFormat::Xlsx);
  EXPECT_EQ(outcome.failure, ExportFailure::None) << outcome.detail;
}

TEST(ResultsFileFailures, AnOlderFileStaysWholeAndNoTemporaryFileIsLeft) {
  test::TempDir dir;
  RowStore rows;
  rows.SetCellText(rows.AppendRow(), NumberColumn, "1");
  const auto snapshot = Snapshot(rows, RowTimes());
  for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Xlsx}) {
    const auto older = dir.Write("older", "older");
    // No such folder.
    EXPECT_EQ(Write(snapshot, dir.Path() / "none" / "out", format).failure,
              ExportFailure::NoFolder);
    // The program ends while it writes.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(Write(snapshot, older, format, stop.get_token()).failure, ExportFailure::Stopped);
    // A folder where the file would go cannot be replaced.
    std::filesystem::create_directories(dir.Path() / "taken" / "inside");
    EXPECT_NE(Write(snapshot, dir.Path() / "taken", format).failure, ExportFailure::None);
    std::ifstream in(older, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older");
    EXPECT_EQ(FilesIn(dir.Path()), 2);  // "older" and "taken", nothing else
    // Written whole, it replaces the older file.
    in.close();
    EXPECT_EQ(Write(snapshot, older, format).failure, ExportFailure::None);
    EXPECT_GT(std::filesystem::file_size(older), 5u);
    EXPECT_EQ(FilesIn(dir.Path()), 2);
  }
}

#if defined(_WIN32)
TEST(ResultsFileFailures, AFileOpenElsewhereIsSaidToBeInUse) {
  test::TempDir dir;
  RowStore rows;
  rows.SetCellText(rows.AppendRow(), NumberColumn, "1");
  const auto older = dir.Write("open.xlsx", "older");
  // Excel holds the files it shows open without sharing them.
  const HANDLE held = CreateFileW(older.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Write(Snapshot(rows, RowTimes()), older, ExportFormat::Xlsx).failure,
            ExportFailure::FileInUse);
  CloseHandle(held);
  EXPECT_EQ(FilesIn(dir.Path()), 1);
}
#endif

}  // namespace results_file_writer_test
}  // namespace dialer
