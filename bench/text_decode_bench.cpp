// The text module's decoders over what a list import hands them: a
// 1,000,000-row table of 序号, 姓名, 电话, 备注 in GBK (read as GB18030 through
// the Linux codec's pair table) and in UTF-8; a copy of the same bytes as the
// physical reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "core/text/unicode.h"
#include "qt/gbk_codec.h"

namespace dialer {
namespace {

constexpr int kRows = 1000000;

const std::string& Utf8Table() {
  static const std::string text = [] {
    std::string all;
    const char* names[] = {"王五", "张三", "李四", "欧阳明华"};
    for (int row = 1; row <= kRows; ++row)
      all += std::to_string(row) + "," + names[row % 4] + ",138" + std::to_string(10000000 + row) +
             ",老客户\r\n";
    return all;
  }();
  return text;
}

const std::string& GbkTable() {
  static const std::string text = [] {
    const std::u16string units = Utf8ToUtf16(Utf8Table());
    return Utf16ToGbk(units);
  }();
  return text;
}

void CopyReference(benchmark::State& state) {
  const std::string& bytes = GbkTable();
  std::string copy(bytes.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(CopyReference)->Unit(benchmark::kMillisecond);

void Gb18030ToUtf16OfGbkTable(benchmark::State& state) {
  const std::string& bytes = GbkTable();
  for (auto _ : state) benchmark::DoNotOptimize(Gb18030ToUtf16(bytes, GbkPairsToUtf16));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(Gb18030ToUtf16OfGbkTable)->Unit(benchmark::kMillisecond);

void IsValidUtf8OfGbkTable(benchmark::State& state) {
  // Fails on the first Chinese byte: the cost of telling GBK from UTF-8.
  for (auto _ : state) benchmark::DoNotOptimize(IsValidUtf8(GbkTable()));
}
BENCHMARK(IsValidUtf8OfGbkTable)->Unit(benchmark::kMicrosecond);

void IsValidUtf8ThenUtf8ToUtf16(benchmark::State& state) {
  const std::string& bytes = Utf8Table();
  for (auto _ : state) {
    benchmark::DoNotOptimize(IsValidUtf8(bytes));
    benchmark::DoNotOptimize(Utf8ToUtf16(bytes));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(IsValidUtf8ThenUtf8ToUtf16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dialer

BENCHMARK_MAIN();
