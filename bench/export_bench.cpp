// The results export's cost on a list of a million rows, as a timed command
// (it cross-builds for Windows and runs under wine the same way):
//   - the copy of the rows taken on the event thread when 导出结果 is chosen
//     (the only part of an export the window waits for),
//   - .csv and .xlsx written by the real writers, each against a plain write
//     of as many bytes as the .csv holds (the disk's own speed, same run),
//   - the longest gap between 10 ms "ticks" of the calling thread while a
//     worker writes the .xlsx (the window's events go on meanwhile),
//   - the memory the export takes over the list's own (peak less before).
// Usage: export_bench [ROWS] [FOLDER]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/platform_calls.h"
#include "core/export/results_table.h"
#include "core/numbers/row_store.h"
#include "store/results_file_writer.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
using dialer::ExportFormat;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The process's resident memory now and at its peak, in MB; the peak starts
// afresh where the system allows it.
struct Memory {
  double now = 0, peak = 0;
};
Memory ReadMemory() {
  Memory memory;
#if defined(_WIN32)
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  memory.now = static_cast<double>(counters.WorkingSetSize) / 1e6;
  memory.peak = static_cast<double>(counters.PeakWorkingSetSize) / 1e6;
#else
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    double kb = 0;
    if (std::sscanf(line.c_str(), "VmRSS: %lf", &kb) == 1) memory.now = kb / 1e3;
    if (std::sscanf(line.c_str(), "VmHWM: %lf", &kb) == 1) memory.peak = kb / 1e3;
  }
#endif
  return memory;
}
void ResetPeak() {
#if !defined(_WIN32)
  std::ofstream("/proc/self/clear_refs") << "5";
#endif
}

std::u16string DecodeForBench(std::string_view pairs) {
  // The cost of a table lookup per character without a platform codec: the
  // bench's marks are one known word.
  std::u16string units;
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) units.push_back(u'\u6807');
  return units;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();

  dialer::RowStore list;
  std::string text;
  text.reserve(static_cast<std::size_t>(rows) * 13);
  for (int i = 0; i < rows; ++i) text += std::to_string(13800000000LL + i) + "\r\n";
  list.AppendNumberText(dialer::NumberText{dialer::ByteBlock::Copy(text), text.size()});
  dialer::RowTimes times;
  // A list a batch has been through in part: every tenth row called, some marked.
  for (int i = 0; i < rows; i += 10) {
    list.SetCellText(i, dialer::StatusColumn, "OK");
    times.Set(i, dialer::CallTimes{1765616820 + i, 1765616825 + i, 1765616885 + i, 1});
    if (i % 100 == 0) list.SetCellText(i, dialer::MarkColumn, "\xB1\xEA\xD7\xA2");
  }
  std::string().swap(text);

  // Everything from here on is the export's: the copy of the rows, the
  // writers' buffers and the library's.
  const Memory listOnly = ReadMemory();
  ResetPeak();
  std::vector<double> snapshotTimes;
  std::shared_ptr<const dialer::ResultsSnapshot> snapshot;
  for (int run = 0; run < 5; ++run) {
    snapshot.reset();
    const auto start = Clock::now();
    snapshot = std::make_shared<const dialer::ResultsSnapshot>(list, times);
    snapshotTimes.push_back(Seconds(start));
  }
  const dialer::ResultsTable table(snapshot, DecodeForBench, dialer::test::LocalTime);
  dialer::FileResultsWriter writer;

  const auto timeWrite = [&](ExportFormat format, const char* name, int runs) {
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
      const auto start = Clock::now();
      const auto outcome = writer.Write(table, folder / name, format, {});
      seconds.push_back(Seconds(start));
      if (outcome.failure != dialer::ExportFailure::None)
        std::printf("FAILED %s: %s\n", name, outcome.detail.c_str());
    }
    return Median(seconds);
  };
  const double csv = timeWrite(ExportFormat::Csv, "bench.csv", 3);
  const auto csvBytes = std::filesystem::file_size(folder / "bench.csv");

  // The disk's own speed: as many bytes written and synced in 1 MB pieces.
  std::vector<double> plainTimes;
  for (int run = 0; run < 3; ++run) {
    const std::string piece(1 << 20, 'x');
    const auto start = Clock::now();
    {
      std::ofstream out(folder / "bench.plain", std::ios::binary);
      for (std::uintmax_t done = 0; done < csvBytes; done += piece.size()) out << piece;
    }
    plainTimes.push_back(Seconds(start));
  }

  // The .xlsx on a worker, while this thread ticks every 10 ms as the
  // window's timer would, noting the longest gap between two ticks.
  double xlsx = 0, longestGap = 0;
  for (int run = 0; run < 3; ++run) {
    std::atomic<bool> done{false};
    const auto start = Clock::now();
    std::thread worker([&] {
      const auto outcome = writer.Write(table, folder / "bench.xlsx", ExportFormat::Xlsx, {});
      if (outcome.failure != dialer::ExportFailure::None)
        std::printf("FAILED xlsx: %s\n", outcome.detail.c_str());
      done = true;
    });
    auto last = Clock::now();
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const auto now = Clock::now();
      longestGap = std::max(longestGap, std::chrono::duration<double>(now - last).count());
      last = now;
    }
    worker.join();
    xlsx = run == 0 ? Seconds(start) : std::min(xlsx, Seconds(start));
  }
  const Memory after = ReadMemory();

  std::printf("rows %d, list held %.1f MB\n", rows, static_cast<double>(list.HeldBytes()) / 1e6);
  std::printf("copy of the rows on the event thread: median %.0f ms (5 runs)\n",
              Median(snapshotTimes) * 1e3);
  std::printf(".csv %.2f MB: median %.2f s (3 runs); plain write of as many bytes %.2f s\n",
              static_cast<double>(csvBytes) / 1e6, csv, Median(plainTimes));
  std::printf(
      ".xlsx %.2f MB: best %.2f s (3 runs); longest gap between 10 ms ticks meanwhile %.0f ms\n",
      static_cast<double>(std::filesystem::file_size(folder / "bench.xlsx")) / 1e6, xlsx,
      longestGap * 1e3);
  std::printf(
      "memory: %.1f MB with the list alone, peak %.1f MB through all the exports: +%.1f MB\n",
      listOnly.now, after.peak, after.peak - listOnly.now);
  std::error_code ignored;
  for (const char* name : {"bench.csv", "bench.xlsx", "bench.plain"})
    std::filesystem::remove(folder / name, ignored);
  return 0;
}
