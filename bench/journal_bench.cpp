// The session journal's cost: a 10M-line import with and without it, a
// restore of a 10M-row journal (read, rows rebuilt, offer), and one call end
// or one mark with and without it. The core and the real SQLite store on the
// disk of the build folder; no window.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/fake_front_end.h"
#include "common/temp_dir.h"
#include "core/program/dialer_program.h"
#include "store/sqlite_journal.h"

namespace dialer {
namespace {

namespace fs = std::filesystem;

test::TempDir& Dir() {
  static test::TempDir dir;
  return dir;
}

fs::path NumberFile(long lines) {
  const fs::path path = Dir().Path() / ("numbers-" + std::to_string(lines) + ".txt");
  if (fs::exists(path)) return path;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(lines) * 13);
  char line[16];
  for (long i = 0; i < lines; ++i) {
    std::snprintf(line, sizeof line, "1%010ld\r\n", (i * 7919) % 10000000000L);
    bytes += line;
  }
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A program that listened, with a journal in `folder` or none.
struct Program {
  test::FakeFrontEnd front;
  std::unique_ptr<SqliteJournalStore> store;
  DialerProgram program{front};
  BackgroundWork work{front};
  explicit Program(const fs::path& folder) {
    front.acceptingClients = {"p"};
    program.UseBackgroundWork(work);
    if (!folder.empty()) {
      store = std::make_unique<SqliteJournalStore>(
          folder,
          [](std::u8string_view line) {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()),
                         reinterpret_cast<const char*>(line.data()));
          },
          work);
      program.Handle(events::ListenSucceeded{*store});
    }
    program.Handle(events::ClientEntered{"p"});
  }
};

void BM_Import(benchmark::State& state) {
  const fs::path file = NumberFile(state.range(0));
  const bool journal = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = journal ? Dir().Path() / "import" : fs::path();
    fs::remove_all(Dir().Path() / "import");
    auto program = std::make_unique<Program>(folder);
    state.ResumeTiming();
    program->program.Handle(events::NumberFileChosen{file});
    state.PauseTiming();
    program.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Import)
    ->ArgsProduct({{10, 10'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A journal of 10M rows, half of them dialled and marked "OK", is read back
// and offered; the box is answered OK at once.
void BM_Restore(benchmark::State& state) {
  const fs::path folder = Dir().Path() / "restore";
  {
    fs::remove_all(folder);
    Program program(folder);
    program.program.Handle(events::NumberFileChosen{NumberFile(state.range(0))});
    program.program.Handle(events::StartClicked{});
    for (int call = 0; call < 1000; ++call) {
      program.program.Handle(events::Tick{});
      program.program.Handle(events::DataArrived{"p", "ZZTH;DHGD;"});
    }
  }
  for (auto _ : state) {
    Program program(folder);
    benchmark::DoNotOptimize(program.program.Rows().RowCount());
    if (program.program.Rows().RowCount() == 0) state.SkipWithError("nothing offered");
  }
}
BENCHMARK(BM_Restore)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One call of the batch: the phone reports in call and hung up, the next tick
// dials the next row; with the journal that is times, a cell and the place.
void BM_CallEnd(benchmark::State& state) {
  const fs::path folder = state.range(0) != 0 ? Dir().Path() / "calls" : fs::path();
  fs::remove_all(Dir().Path() / "calls");
  Program program(folder);
  program.program.Handle(events::NumberFileChosen{NumberFile(1'000'000)});
  program.program.Handle(events::StartClicked{});
  program.program.Handle(events::Tick{});
  for (auto _ : state) {
    program.program.Handle(events::DataArrived{"p", "ZZTH;"});
    program.program.Handle(events::DataArrived{"p", "DHGD;"});
    program.program.Handle(events::Tick{});
  }
}
BENCHMARK(BM_CallEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Mark(benchmark::State& state) {
  const fs::path folder = state.range(0) != 0 ? Dir().Path() / "marks" : fs::path();
  fs::remove_all(Dir().Path() / "marks");
  Program program(folder);
  program.program.Handle(events::NumberFileChosen{NumberFile(1'000'000)});
  int row = 0;
  for (auto _ : state)
    program.program.Handle(events::MenuChosen{MenuCommand::Mark, row++ % 1'000'000});
}
BENCHMARK(BM_Mark)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the door alone costs an event: one that does nothing (停止 while
// stopped), with a journal whose commit has nothing to write.
void BM_DoorEmptyEvent(benchmark::State& state) {
  Program program(Dir().Path() / "door");
  for (auto _ : state) program.program.Handle(events::StopClicked{});
}
BENCHMARK(BM_DoorEmptyEvent)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace dialer

BENCHMARK_MAIN();
