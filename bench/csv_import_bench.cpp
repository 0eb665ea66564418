// Importing a CSV of 1,000,000 rows and four columns (序号, 姓名, 电话, 备注),
// UTF-8 and GBK, through the reader and the column choice into list rows
// kept as a list would keep them, with the Linux program's own GBK codec;
// against reading the same file's bytes in the same run.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/import/csv_reader.h"
#include "core/import/table_import.h"
#include "core/text/unicode.h"
#include "qt/gbk_codec.h"

namespace dialer {
namespace {

constexpr long kRows = 1'000'000;

std::u16string DecodePairs(std::string_view pairs) {
  const QString text = GbkToQString(pairs);
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

const std::filesystem::path& File(bool gbk) {
  static const std::filesystem::path files[2] = {
      std::filesystem::temp_directory_path() / "csv-import-bench-utf8.csv",
      std::filesystem::temp_directory_path() / "csv-import-bench-gbk.csv"};
  return files[gbk];
}

void WriteFiles() {
  const char* names[] = {"张三", "李四", "王五", "赵六", "欧阳娜娜"};
  const char* remarks[] = {"老客户", "", "回访，下周再打", "新客户 A 类"};
  std::string utf8 = "序号,姓名,电话,备注\r\n";
  char number[16];
  for (long i = 0; i < kRows; ++i) {
    std::snprintf(number, sizeof number, "1%010ld", (i * 7919) % 10000000000L);
    utf8 +=
        std::to_string(i + 1) + "," + names[i % 5] + "," + number + "," + remarks[i % 4] + "\r\n";
  }
  std::ofstream(File(false), std::ios::binary) << utf8;
  std::ofstream(File(true), std::ios::binary)
      << Utf16ToGbk(Utf8ToUtf16(utf8));  // the Qt codec, as Chinese Excel would save it
}

// Rows kept as a list keeps them: their texts one after the other.
class KeptRows : public ImportedRowSink {
 public:
  bool Row(const ImportedRow& row) override {
    texts.append(row.number).append(row.name).append(row.remark);
    ends.push_back(static_cast<std::uint32_t>(texts.size()));
    return true;
  }
  std::string texts;
  std::vector<std::uint32_t> ends;
};

void ReadBytes(benchmark::State& state) {
  std::vector<char> block(256 * 1024);
  std::size_t total = 0;
  for (auto _ : state) {
    std::FILE* file = std::fopen(File(state.range(0)).c_str(), "rb");
    total = 0;
    while (const std::size_t got = std::fread(block.data(), 1, block.size(), file)) total += got;
    std::fclose(file);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(total));
}

void ImportCsv(benchmark::State& state) {
  const GbkPairsToUtf16Function decodePairs = DecodePairs;
  const Utf16ToGbkFunction toGbk = [](std::u16string_view units) { return Utf16ToGbk(units); };
  for (auto _ : state) {
    KeptRows rows;
    TableImporter importer(toGbk, rows);
    std::FILE* file = std::fopen(File(state.range(0)).c_str(), "rb");
    const TableImportSummary summary = importer.Finish(ReadCsvFile(file, decodePairs, importer));
    std::fclose(file);
    if (summary.error != TableError::kNone || summary.rows != kRows || summary.columns.name != 1)
      state.SkipWithError("wrong import");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(
                                                   File(state.range(0)))));
}

BENCHMARK(ReadBytes)->Arg(0)->Arg(1)->ArgName("gbk")->Unit(benchmark::kMillisecond);
BENCHMARK(ImportCsv)->Arg(0)->Arg(1)->ArgName("gbk")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dialer

int main(int argc, char** argv) {
  dialer::WriteFiles();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove(dialer::File(false));
  std::filesystem::remove(dialer::File(true));
  return 0;
}
