// Importing a number file of 1M and 10M lines (11-digit numbers, CR LF) into
// the window's list, model and view together, against `wc -l` reading the
// same file in the same run, and the longest the window went unserved
// meanwhile. Memory per row is what the import adds to the
// heap beyond the file's own bytes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "common/platform_calls.h"
#include "common/process_status.h"
#include "core/numbers/number_index.h"
#include "core/numbers/row_store.h"
#include "core/program/front_end.h"
#include "qt/message_boxes.h"
#include "qt/number_list_model.h"
#include "start/qt/qt_program.h"

namespace dialer {
namespace {

class SilentBoxes : public MessageBoxes {
 public:
  dialer::MessageResult Show(std::string_view, dialer::MessageButtons, std::string_view) override {
    return MessageResult::Ok;
  }
};

std::map<long, QString>& Files() {
  static std::map<long, QString> files;
  return files;
}

QString WriteNumberFile(const QString& dir, long lines) {
  const QString path = dir + QStringLiteral("/numbers-%1.txt").arg(lines);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(lines) * 13);
  char line[16];
  for (long i = 0; i < lines; ++i) {
    std::snprintf(line, sizeof line, "1%010ld\r\n", (i * 7919) % 10000000000L);
    bytes += line;
  }
  std::ofstream(path.toStdString(), std::ios::binary) << bytes;
  return path;
}

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Starts the peak resident size afresh, so that it shows this import only.
void ResetPeakResident() {
  if (std::FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", file);
    std::fclose(file);
  }
}

void WcLines(benchmark::State& state) {
  const std::string command = "wc -l < '" + Files()[state.range(0)].toStdString() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("wc failed");
  state.SetBytesProcessed(state.iterations() * QFile(Files()[state.range(0)]).size());
}

struct Window {
  Window() {
    QtProgramOptions options;
    options.boxes = &boxes;
    options.port = 0;
    options.localAddresses = [] { return TextList{"192.168.1.20"}; };
    program = std::make_unique<QtProgram>(std::move(options));
    program->Window().show();
    QCoreApplication::processEvents();
  }
  SilentBoxes boxes;
  std::unique_ptr<QtProgram> program;
};

// The longest time the event thread went without turning its loop, seen by
// a timer of 10 ms.
class GapWatch {
 public:
  GapWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Turned(); });
    timer_.start(10);
  }
  void Turned() {
    const auto now = std::chrono::steady_clock::now();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  double LongestMs() {
    Turned();
    return std::chrono::duration<double, std::milli>(longest_).count();
  }

 private:
  QTimer timer_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration longest_{};
};

// Import and the view brought up to date: laid out and its visible rows painted.
void ImportIntoList(benchmark::State& state) {
  const QString path = Files()[state.range(0)];
  const auto fileBytes = static_cast<double>(QFile(path).size());
  double bytesPerRow = 0;
  double peakMiB = 0;
  double peakOverBaseMiB = 0;
  double longestGapMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<Window>();
    QTableView* view = window->program->Window().numberList;
    const std::size_t heapBefore = HeapInUse();
    ResetPeakResident();
    const long residentBefore = StatusKiB("VmRSS");
    GapWatch gaps;
    state.ResumeTiming();

    window->program->Numbers().OnNumberFileChosen(path);
    // A large file's rows come from a worker through the event loop.
    QCoreApplication::processEvents();
    while (window->program->Core().Importing())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    view->viewport()->repaint();

    state.PauseTiming();
    longestGapMs = std::max(longestGapMs, gaps.LongestMs());
    const int rows = window->program->Model().rowCount();
    if (rows != state.range(0)) state.SkipWithError("wrong row count");
    bytesPerRow = (static_cast<double>(HeapInUse() - heapBefore) - fileBytes) / rows;
    peakMiB = StatusKiB("VmHWM") / 1024.0;
    peakOverBaseMiB = (StatusKiB("VmHWM") - residentBefore) / 1024.0;
    window.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_row"] = bytesPerRow;
  state.counters["peak_MiB"] = peakMiB;
  state.counters["peak_over_start_MiB"] = peakOverBaseMiB;
  state.counters["longest_gap_ms"] = longestGapMs;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fileBytes));
}

// The core alone: read, scan, rows in the store.
void ImportIntoStore(benchmark::State& state) {
  const std::filesystem::path path = Files()[state.range(0)].toStdString();
  double bytesPerRow = 0;
  for (auto _ : state) {
    RowStore store;
    ImportNumberFile(store, path, test::OpenForReading, nullptr);
    state.PauseTiming();
    const auto fileBytes = static_cast<double>(std::filesystem::file_size(path));
    bytesPerRow = (static_cast<double>(store.HeldBytes()) - fileBytes) / store.RowCount();
    state.ResumeTiming();
  }
  state.counters["bytes_per_row"] = bytesPerRow;
}

// The check an import makes for numbers the list already holds, alone: the
// index of the whole list built and every row looked up once. Its memory is
// the index's, freed when the check ends.
void RepeatCheck(benchmark::State& state) {
  const std::filesystem::path path = Files()[state.range(0)].toStdString();
  RowStore store;
  ImportNumberFile(store, path, test::OpenForReading, nullptr);
  double indexBytesPerRow = 0;
  for (auto _ : state) {
    const std::size_t heapBefore = HeapInUse();
    NumberIndex index(store);
    indexBytesPerRow = static_cast<double>(HeapInUse() - heapBefore) / store.RowCount();
    std::vector<int> repeated;
    index.AddRows(0, store.RowCount(), 0, repeated);
    benchmark::DoNotOptimize(repeated);
  }
  state.counters["index_bytes_per_row"] = indexBytesPerRow;
}

BENCHMARK(WcLines)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RepeatCheck)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ImportIntoList)
    ->Arg(10)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ImportIntoStore)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace dialer

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QTemporaryDir dir;
  for (long lines : {10L, 1'000'000L, 10'000'000L})
    dialer::Files()[lines] = dialer::WriteNumberFile(dir.path(), lines);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
