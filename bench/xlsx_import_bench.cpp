// Reading a list .xlsx with the list reader, as the import will: every row
// through the sink (which counts them and keeps nothing), against inflating
// the same sheet without parsing it, in the same run. Also writes the list
// with libxlsxwriter (`--write N FILE`); bench/xlsx_lists.py writes openpyxl's.
//   xlsx_import_bench --write 1000000 list.xlsx
//   xlsx_import_bench list.xlsx ...
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "common/platform_calls.h"
#include "common/platform_gbk_encoder.h"
#include "common/process_status.h"
#include "core/import/table_read.h"
#include "store/utf8_path.h"
#include "store/xlsx_list_reader.h"
#include "store/zip_parts.h"
#if defined(DIALER_BENCH_QT_CODEC)
#include "qt/gbk_codec.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int Write(long rows, const std::filesystem::path& path) {
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(dialer::store::Utf8Path(path).c_str(), &options);
  if (book == nullptr) return 1;
  lxw_worksheet* sheet = workbook_add_worksheet(book, "名单");
  const char* header[] = {"序号", "姓名", "电话", "备注"};
  for (int c = 0; c < 4; ++c)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), header[c], nullptr);
  for (long r = 1; r <= rows; ++r) {
    const auto row = static_cast<lxw_row_t>(r);
    worksheet_write_number(sheet, row, 0, static_cast<double>(r), nullptr);
    worksheet_write_string(sheet, row, 1, ("客户" + std::to_string(r)).c_str(), nullptr);
    worksheet_write_number(sheet, row, 2, 13800000000.0 + static_cast<double>(r), nullptr);
    worksheet_write_string(sheet, row, 3, ("第" + std::to_string(r % 97) + "批").c_str(), nullptr);
  }
  return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}

class CountingSink final : public dialer::TableSink {
 public:
  bool Row(std::span<const dialer::TableCell> row) override {
    ++rows;
    for (const dialer::TableCell& cell : row) bytes += cell.text.size();
    return true;
  }
  std::size_t rows = 0;
  std::size_t bytes = 0;
};

void Read(const std::filesystem::path& path) {
  // CPU time besides wall time: the machine is shared, and other work there
  // stretches the wall time only (std::clock is wall time on Windows).
  const auto start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  CountingSink sink;
  const dialer::TableFileOutcome outcome = dialer::XlsxListReader().Read(
      path, dialer::test::OpenForReading, [](std::span<const dialer::HeldRow>) { return true; },
      sink, {});
  const double read = SecondsSince(start);
  const double readCpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;

  // The reference: the same sheet inflated, not parsed.
  const auto inflateStart = Clock::now();
  const std::clock_t inflateCpuStart = std::clock();
  dialer::store::XlsxLimits limits;
  dialer::store::ZipParts zip(dialer::test::OpenForReading(path), limits);
  std::size_t inflated = 0;
  for (const char* part : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"})
    zip.Read(part,
             [&inflated](std::string_view bytes) {
               inflated += bytes.size();
               return true;
             },
             {});
  const double inflate = SecondsSince(inflateStart);
  const double inflateCpu = static_cast<double>(std::clock() - inflateCpuStart) / CLOCKS_PER_SEC;

  // The whole import as the program's worker does it: columns chosen, texts
  // to GBK (the Linux program's codec; elsewhere the system's converter, a
  // character at a time), list rows made.
#if defined(DIALER_BENCH_QT_CODEC)
  const dialer::Utf16ToGbkFunction toGbk = [](std::u16string_view units) {
    return dialer::Utf16ToGbk(units);
  };
#else
  const dialer::Utf16ToGbkFunction toGbk = dialer::test::EncodeGbk;
#endif
  const auto importStart = Clock::now();
  const std::clock_t importCpuStart = std::clock();
  dialer::XlsxListReader reader;
  const dialer::TableRead imported =
      dialer::ReadTable(path, reader, dialer::test::OpenForReading, toGbk,
                        std::make_shared<dialer::ImportProgress>(), {});
  const double import = SecondsSince(importStart);
  const double importCpu = static_cast<double>(std::clock() - importCpuStart) / CLOCKS_PER_SEC;
  std::printf(
      "%s: failure %d (%s), %zu rows, %zu cell bytes: read %.2f s (CPU %.2f s); "
      "inflating the sheet and strings alone (%zu bytes) %.2f s (CPU %.2f s); "
      "imported into %d list rows %.2f s (CPU %.2f s); peak RSS %ld KiB\n",
      dialer::store::Utf8Path(path).c_str(), static_cast<int>(outcome.failure),
      outcome.detail.c_str(), sink.rows, sink.bytes, read, readCpu, inflated, inflate, inflateCpu,
      imported.rows.rows, import, importCpu, StatusKiB("VmHWM"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--write")
    return Write(std::strtol(argv[2], nullptr, 10), std::filesystem::u8path(argv[3]));
  for (int i = 1; i < argc; ++i) Read(std::filesystem::u8path(argv[i]));
  return argc > 1 ? 0 : 2;
}
