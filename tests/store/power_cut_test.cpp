// The journal against a power cut: a script of events through the real store,
// the power cut at each of its sync points in turn, and the folder as the
// disk held it opened again as the next start does.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/fake_front_end.h"
#include "common/temp_dir.h"
#include "core/numbers/number_list.h"
#include "power_cut_vfs.h"
#include "store/sqlite_journal.h"

namespace dialer {
namespace power_cut_test {

namespace fs = std::filesystem;
using test::PowerCut;

// The list as the journal should bring it back.
struct Model {
  std::map<int, std::string> imports;
  std::map<std::pair<int, int>, std::string> cells;
  std::map<int, CallTimes> times;
  BatchPlace place;

  std::string Show() const {
    std::ostringstream out;
    for (const auto& [row, text] : imports) out << "import " << row << " " << text.size() << "\n";
    for (const auto& [at, text] : cells)
      out << "cell " << at.first << "," << at.second << "=" << text << "\n";
    for (const auto& [row, t] : times)
      out << "times " << row << " " << t.dialled << " " << t.inCall << " " << t.ended << " "
          << t.dials << "\n";
    out << "place " << place.row << " " << place.callEnded << " " << place.started << " "
        << place.pass << "\n";
    return out.str();
  }
};

Model ModelOf(const JournalContents& contents) {
  Model model;
  for (const auto& import : contents.imports)
    model.imports[import.firstRow].assign(import.text.data.get(), import.text.size);
  for (const auto& cell : contents.cells) model.cells[{cell.row, cell.column}] = cell.text;
  for (const auto& [row, times] : contents.times) model.times[row] = times;
  model.place = contents.place;
  return model;
}

std::string Numbers(int first, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(13800000000LL + first + i) + "\r\n";
  return text;
}

// One run of the program's journal: a store, its session, the worker that
// syncs its log.
struct Program {
  Program(const fs::path& folder, JournalDisk& disk) {
    work = std::make_unique<BackgroundWork>(front);
    store = std::make_unique<SqliteJournalStore>(
        folder,
        [this](std::u8string_view line) { diagnostics.emplace_back(line.begin(), line.end()); },
        *work, disk);
  }
  ~Program() {
    store.reset();
    work.reset();
  }
  test::FakeFrontEnd front;
  std::unique_ptr<BackgroundWork> work;
  std::unique_ptr<SqliteJournalStore> store;
  SessionJournal* journal = nullptr;
  std::vector<std::string> diagnostics;
};

struct Script {
  int largeRows = 0;
  // Each event's log synced before the next, or the log's syncs an hour
  // apart (a burst of events within the syncer's second).
  bool eachEventSynced = true;
};

// What one run saw: the list after each event, and which events were on the
// disk when the power went.
struct Outcome {
  std::vector<std::string> states;
  std::size_t lastSynced = 0;
  std::size_t cutDuring = 0;
  bool cut = false;
  int syncPoints = 0;
  std::string restored;
  std::vector<std::string> diagnostics;
};

using Event = std::function<void(Program&, Model&, const fs::path&, PowerCut&)>;

void CallEnd(SessionJournal& journal, Model& model, int row) {
  const CallTimes times{100 + row, 105 + row, 110 + row, 1};
  const BatchPlace place{row, true, true, model.place.pass};
  journal.RecordCell(row, StatusColumn, "OK");
  journal.RecordTimes(row, times);
  journal.RecordPlace(place);
  model.cells[{row, StatusColumn}] = "OK";
  model.times[row] = times;
  model.place = place;
}

std::vector<Event> Events(const Script& script) {
  const std::string label = "3 \xCE\xB4\xBD\xD3\xCD\xA8";  // 3 未接通
  std::vector<Event> events;
  const auto import = [](int first, int count) {
    return [first, count](Program& p, Model& m, const fs::path&, PowerCut&) {
      const std::string text = Numbers(first, count);
      p.journal->RecordImport(first, text);
      m.imports[first] = text;
    };
  };
  const auto callEnd = [](int row) {
    return [row](Program& p, Model& m, const fs::path&, PowerCut&) { CallEnd(*p.journal, m, row); };
  };
  events.push_back(import(0, 10));
  events.push_back(callEnd(0));
  events.push_back([label](Program& p, Model& m, const fs::path&, PowerCut&) {
    p.journal->RecordCell(1, MarkColumn, label);
    m.cells[{1, MarkColumn}] = label;
  });
  events.push_back(import(10, script.largeRows));
  // Enough call ends for SQLite to checkpoint its log before the syncer's
  // next second.
  if (!script.eachEventSynced)
    for (int row = 10; row < 410; ++row) events.push_back(callEnd(row));
  events.push_back(callEnd(1));
  events.push_back([](Program& p, Model& m, const fs::path&, PowerCut&) {  // 从此号码开始拨号
    m.place = BatchPlace{500, false, true, ""};
    p.journal->RecordPlace(m.place);
  });
  events.push_back([label](Program& p, Model& m, const fs::path&, PowerCut&) {  // 重拨
    m.place = BatchPlace{1, false, true, label};
    p.journal->RecordPlace(m.place);
    p.journal->RecordCell(1, MarkColumn, "");
    m.cells[{1, MarkColumn}] = "";
  });
  // The program ends and the next start brings the list back and goes on.
  events.push_back([](Program& p, Model&, const fs::path& folder, PowerCut& disk) {
    p.store = std::make_unique<SqliteJournalStore>(folder, nullptr, *p.work, disk);
    const bool earlier = p.store->TakeEarlier().has_value();
    p.journal = &p.store->StartSession(earlier);
  });
  events.push_back(callEnd(500));
  events.push_back(callEnd(501));
  return events;
}

void RunScript(const Script& script, int cutAt, PowerCut::Loss loss, Outcome& run) {
  test::TempDir dir;
  {
    PowerCut disk(dir.Path(),
                  script.eachEventSynced ? std::chrono::milliseconds(0) : std::chrono::hours(1));
    disk.CutAt(cutAt, loss);
    Program program(dir.Path(), disk);
    program.journal = &program.store->StartSession(false);
    Model model;
    run.states.push_back(model.Show());
    const std::vector<Event> events = Events(script);
    for (std::size_t i = 0; i < events.size(); ++i) {
      const int logSyncs = disk.LogSyncs();
      events[i](program, model, dir.Path(), disk);
      program.journal->Commit();
      if (script.eachEventSynced) {
        ASSERT_TRUE(disk.WaitUntilSynced(std::chrono::seconds(30)));
      }
      run.states.push_back(model.Show());
      // A sync of the log during the event (a checkpoint, the syncer) put
      // at least every event before it on the disk.
      if (disk.LogSyncs() > logSyncs) run.lastSynced = std::max(run.lastSynced, i);
      if (!run.cut && disk.IsCut()) {
        run.cut = true;
        run.cutDuring = i + 1;
      }
      if (!run.cut && disk.AllSynced()) run.lastSynced = i + 1;
    }
    program.store.reset();
    if (!run.cut && disk.IsCut()) {
      run.cut = true;
      run.cutDuring = run.states.size() - 1;
    }
    run.syncPoints = disk.SyncPoints();
    if (run.cut) {
      program.work.reset();
      disk.PutDiskInPlace();
    }
  }
  if (!run.cut) return;
  Program next(dir.Path(), SystemJournalDisk());
  const std::optional<JournalContents> contents = next.store->TakeEarlier();
  run.restored = contents ? ModelOf(*contents).Show() : Model().Show();
  run.diagnostics = next.diagnostics;
}

struct Case {
  const char* name;
  PowerCut::Loss loss;
  Script script;
};

class PowerCutAtEverySync : public testing::TestWithParam<Case> {};

TEST_P(PowerCutAtEverySync, BringsBackTheListOfAnEventSinceTheLastSync) {
  const Case& c = GetParam();
  Outcome first;
  RunScript(c.script, 0, c.loss, first);
  ASSERT_FALSE(HasFatalFailure());
  const int points = first.syncPoints;
  ASSERT_GT(points, 5);
  std::cout << c.name << ": " << points << " sync points\n";
  for (int at = 1; at <= points; ++at) {
    // The log's first sync runs on a worker as soon as it is asked for, so
    // a run may meet one sync point fewer or more than the first: a point a
    // run did not reach is tried again.
    Outcome run;
    for (int attempt = 0; attempt < 10 && !run.cut; ++attempt) {
      run = Outcome();
      RunScript(c.script, at, c.loss, run);
      ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(run.cut) << "cut at " << at;
    bool found = false;
    for (std::size_t j = run.lastSynced; j <= run.cutDuring && !found; ++j)
      found = run.states[j] == run.restored;
    std::string seen;
    for (const std::string& line : run.diagnostics) seen += line + "\n";
    EXPECT_TRUE(found) << "cut at sync point " << at << " during event " << run.cutDuring
                       << ", synced up to event " << run.lastSynced << ", restored:\n"
                       << run.restored << "expected at least:\n"
                       << run.states[run.lastSynced] << seen;
  }
}

const Case kCases[] = {
    {"EachEventSynced", PowerCut::Loss::Unsynced, {2000, true}},
    {"EachEventSyncedTorn", PowerCut::Loss::TornSector, {2000, true}},
    {"WithinTheSyncersSecond", PowerCut::Loss::Unsynced, {2000, false}},
    {"WithinTheSyncersSecondTorn", PowerCut::Loss::TornSector, {2000, false}},
    {"LargeEachEventSynced", PowerCut::Loss::TornSector, {1000000, true}},
    {"LargeWithinTheSyncersSecond", PowerCut::Loss::TornSector, {1000000, false}},
};

INSTANTIATE_TEST_SUITE_P(Journal, PowerCutAtEverySync, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           return param.param.name;
                         });

}  // namespace power_cut_test
}  // namespace dialer
