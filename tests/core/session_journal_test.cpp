// The program's journal: what a session records, and the list a later start
// picks up from it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/fake_front_end.h"
#include "common/recording_journal.h"
#include "common/temp_dir.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace session_journal_test {

using test::FakeFrontEnd;
using test::FakeJournalStore;
using test::RecordingJournal;

struct Session {
  FakeFrontEnd front;
  std::int64_t now = 1000;
  DialerProgram program{front, [this] { return now; }};
  FakeJournalStore store;
  BackgroundWork work{front};
  test::TempDir dir;
  int files = 0;

  Session() {
    front.acceptingClients = {"p"};
    program.UseBackgroundWork(work);
  }
  void Import(const std::string& bytes) {
    program.Handle(events::NumberFileChosen{dir.Write(std::to_string(++files) + ".txt", bytes)});
  }
  void StartAndTick() {
    program.Handle(events::StartClicked{});
    program.Handle(events::Tick{});
  }
  TextList Dials() const {
    TextList numbers;
    for (const Text& bytes : front.sent) numbers.push_back(bytes.substr(texts::kDialPrefix.size()));
    return numbers;
  }
};

std::string Column(const DialerProgram& program, int column) {
  std::string cells;
  for (int row = 0; row < program.Rows().RowCount(); ++row) {
    const Text text = program.Rows().CellText(row, column);
    cells += text == texts::kRowDone   ? 'x'
             : text == texts::kRowMark ? 'm'
             : text.empty()            ? '.'
                                       : '?';
  }
  return cells;
}

Text OfferText(int rows, int done, std::string_view serial, std::string_view number) {
  return ConcatText({texts::kUnfinishedListHead, IntToText(rows), texts::kUnfinishedListDone,
                     IntToText(done), texts::kUnfinishedListNext, serial, texts::kUnfinishedListRow,
                     number, texts::kUnfinishedListTail});
}

constexpr const char* kFile = "111\r\n222\r\n\r\n333\r\n";

struct StopCase {
  const char* name;
  std::function<void(Session&)> events;
  // What the restored program shows and does.
  std::string marks;  // 状态 column
  std::string notes;  // 标注 column
  Text offer;
  TextList dialsAfterStart;  // the first tick after 开始, then a call and a tick
  CallTimes row0Times;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedAfter : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedAfter, TheNextStartPicksUpTheListWhereItWas) {
  const StopCase& c = GetParam();
  Session first;
  first.program.Handle(events::ListenSucceeded{first.store});
  ASSERT_EQ(first.store.continued, false);
  first.program.Handle(events::ClientEntered{"p"});
  first.Import(kFile);
  c.events(first);

  Session second;
  second.store.earlier.push_back(first.store.session);
  second.program.Handle(events::ListenSucceeded{second.store});

  ASSERT_EQ(second.front.boxes.size(), 1u);
  EXPECT_EQ(second.front.boxes[0].text, c.offer);
  EXPECT_EQ(second.front.boxes[0].buttons, MessageButtons::OkCancel);
  EXPECT_EQ(second.front.boxes[0].title, texts::kDefaultMessageTitle);
  EXPECT_EQ(second.store.continued, true);
  EXPECT_EQ(second.front.rowsAppended, second.program.Rows().RowCount());
  EXPECT_EQ(Column(second.program, StatusColumn), c.marks);
  EXPECT_EQ(Column(second.program, MarkColumn), c.notes);
  const CallTimes times = second.program.Times().Of(0);
  EXPECT_EQ(times.dialled, c.row0Times.dialled);
  EXPECT_EQ(times.inCall, c.row0Times.inCall);
  EXPECT_EQ(times.ended, c.row0Times.ended);
  // Nothing goes out and the timer stays off until 开始.
  EXPECT_TRUE(second.front.sent.empty());
  EXPECT_EQ(second.front.timerPeriod, 0);

  // The adopted journal goes on recording: a third start sees this session.
  second.program.Handle(events::ClientEntered{"p"});
  second.StartAndTick();
  second.program.Handle(events::DataArrived{"p", "ZZTH;DHGD;"});
  second.program.Handle(events::Tick{});
  EXPECT_EQ(second.Dials(), c.dialsAfterStart);
  EXPECT_TRUE(second.store.session.place.started);
}

const std::vector<StopCase> kStops = {
    {"Import", [](Session&) {}, "....", "....", OfferText(4, 0, "1", "111"), {"111", "222"}, {}},
    {"Dial",
     [](Session& s) { s.StartAndTick(); },
     "....",
     "....",
     OfferText(4, 0, "1", "111"),
     {"111", "222"},
     {1000, 0, 0}},
    {"InCall",
     [](Session& s) {
       s.StartAndTick();
       s.now = 1005;
       s.program.Handle(events::DataArrived{"p", "ZZTH;"});
     },
     "....",
     "....",
     OfferText(4, 0, "1", "111"),
     {"111", "222"},
     {1000, 1005, 0}},
    // The call ended before the tick that marks it: the row counts as done.
    {"CallEnd",
     [](Session& s) {
       s.StartAndTick();
       s.now = 1005;
       s.program.Handle(events::DataArrived{"p", "ZZTH;"});
       s.now = 1009;
       s.program.Handle(events::DataArrived{"p", "DHGD;"});
     },
     "x...",
     "....",
     OfferText(4, 1, "2", "222"),
     {"222", "333"},
     {1000, 1005, 1009}},
    {"TickAfterCallEnd",
     [](Session& s) {
       s.StartAndTick();
       s.program.Handle(events::DataArrived{"p", "ZZTH;DHGD;"});
       s.program.Handle(events::Tick{});
     },
     "x...",
     "....",
     OfferText(4, 1, "2", "222"),
     {"222", "333"},
     {1000, 1000, 1000}},
    {"Mark",
     [](Session& s) { s.program.Handle(events::MenuChosen{MenuCommand::Mark, 3}); },
     "....",
     "...m",
     OfferText(4, 0, "1", "111"),
     {"111", "222"},
     {}},
    // The blank row is passed over: the last number is next.
    {"SecondCallEnded",
     [](Session& s) {
       s.StartAndTick();
       s.program.Handle(events::DataArrived{"p", "ZZTH;DHGD;"});
       s.program.Handle(events::Tick{});
       s.program.Handle(events::DataArrived{"p", "ZZTH;DHGD;"});
     },
     "xx..",
     "....",
     OfferText(4, 2, "4", "333"),
     {"333"},
     {1000, 1000, 1000}},
    // A dial lost with its connection is owed again: the same row next.
    {"DialLost",
     [](Session& s) {
       s.StartAndTick();
       s.program.Handle(events::ClientLeft{"p"});
     },
     "....",
     "....",
     OfferText(4, 0, "1", "111"),
     {"111", "222"},
     {1000, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Journal, StoppedAfter, testing::ValuesIn(kStops),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SessionJournal, ASecondImportComesBackWithItsOwnSerials) {
  Session first;
  first.program.Handle(events::ListenSucceeded{first.store});
  first.Import("111\n");
  first.Import("\xB2\xE2\n555\n");  // GBK bytes come back as they were
  Session second;
  second.store.earlier.push_back(first.store.session);
  second.program.Handle(events::ListenSucceeded{second.store});
  const RowStore& rows = second.program.Rows();
  ASSERT_EQ(rows.RowCount(), 3);
  EXPECT_EQ(rows.CellText(1, SerialColumn), "1");
  EXPECT_EQ(rows.CellText(1, NumberColumn), "\xB2\xE2");
  EXPECT_EQ(rows.CellText(2, SerialColumn), "2");
}

// A large text's lines are found on a worker while the journal keeps the
// text on the event thread; its rows show only once the journal has kept all
// of it.
TEST(SessionJournal, ALargeImportIsKeptWholeBeforeItsRowsShow) {
  Session s;
  s.program.Handle(events::ListenSucceeded{s.store});
  int shownWhenKept = -1;
  std::thread::id keptOn;
  s.store.session.onImport = [&s, &shownWhenKept, &keptOn] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shownWhenKept = s.front.rowsAppended;
    keptOn = std::this_thread::get_id();
  };
  std::string text;
  int lines = 0;
  for (; text.size() < (2u << 20); ++lines) text += std::to_string(13800000000LL + lines) + "\r\n";
  s.Import(text);
  EXPECT_EQ(shownWhenKept, 0);
  EXPECT_EQ(keptOn, std::this_thread::get_id());
  EXPECT_EQ(s.work.Workers(), 1u);
  EXPECT_TRUE(s.store.session.imports.at(0) == text);
  EXPECT_EQ(s.front.rowsAppended, lines);
  EXPECT_EQ(s.program.Rows().CellText(lines - 1, NumberColumn),
            std::to_string(13800000000LL + lines - 1));
}

// Whatever one event records is one transaction, committed before the
// program handles the next event, and before a box runs events of its own.
TEST(SessionJournal, EachEventIsOneTransactionCommittedBeforeTheNext) {
  Session s;
  s.program.Handle(events::ListenSucceeded{s.store});
  s.program.Handle(events::ClientEntered{"p"});
  s.program.Handle(events::StartClicked{});
  const RecordingJournal& journal = s.store.session;
  const struct {
    const char* name;
    std::function<void()> event;
  } events[] = {
      {"import", [&s] { s.Import(kFile); }},
      {"drop of two files",
       [&s] {
         s.program.Handle(events::FilesDropped{{s.dir.Write("a.txt", "444"), s.dir.Write("b.txt", "5")}});
       }},
      {"tick that dials", [&s] { s.program.Handle(events::Tick{}); }},
      {"in call", [&s] { s.program.Handle(events::DataArrived{"p", "ZZTH;"}); }},
      {"hang-up", [&s] { s.program.Handle(events::DataArrived{"p", "DHGD;"}); }},
      {"tick that marks and dials", [&s] { s.program.Handle(events::Tick{}); }},
      {"mark", [&s] { s.program.Handle(events::MenuChosen{MenuCommand::Mark, 3}); }},
      {"start here", [&s] { s.program.Handle(events::MenuChosen{MenuCommand::StartHere, 3}); }},
      {"label key", [&s] { s.program.Handle(events::ListKey{'3', 1}); }},
      {"redial pass", [&s] { s.program.Handle(events::MenuChosen{MenuCommand::RedialLabel, 1}); }},
      {"do not call", [&s] { s.program.Handle(events::MenuChosen{MenuCommand::DoNotCall, 3}); }},
  };
  for (const auto& e : events) {
    const int before = journal.transactions;
    e.event();
    EXPECT_EQ(journal.uncommitted, 0) << e.name;
    EXPECT_EQ(journal.transactions, before + 1) << e.name;
  }
  EXPECT_EQ(journal.imports.size(), 3u);

  // A mark chosen while a box is open is kept before the box closes.
  int uncommittedInBox = -1;
  s.front.whileBoxOpen = [&s, &uncommittedInBox] {
    s.front.whileBoxOpen = nullptr;
    s.program.Handle(events::MenuChosen{MenuCommand::Mark, 0});
    uncommittedInBox = s.store.session.uncommitted;
  };
  s.program.Handle(events::AddressListClicked{});
  EXPECT_EQ(uncommittedInBox, 0);
  EXPECT_EQ(journal.cells.count({0, MarkColumn}), 1u);

  // An import that brings a number the list holds asks about it in a box:
  // the imported rows are kept before the box runs events of its own.
  uncommittedInBox = -1;
  s.front.whileBoxOpen = [&s, &uncommittedInBox] {
    s.front.whileBoxOpen = nullptr;
    uncommittedInBox = s.store.session.uncommitted;
  };
  const std::size_t importsBefore = journal.imports.size();
  s.program.Handle(events::FilesDropped{{s.dir.Write("c.txt", "444")}});
  EXPECT_EQ(journal.imports.size(), importsBefore + 1);
  EXPECT_EQ(uncommittedInBox, 0);
}

TEST(SessionJournal, CancelDeletesTheJournalAndStartsEmpty) {
  Session first;
  first.program.Handle(events::ListenSucceeded{first.store});
  first.Import(kFile);
  Session second;
  second.store.earlier = {first.store.session, first.store.session};
  second.front.answer = MessageResult::Cancel;
  second.program.Handle(events::ListenSucceeded{second.store});
  EXPECT_EQ(second.front.boxes.size(), 1u);  // an older journal is not offered after Cancel
  EXPECT_EQ(second.store.deleted, 1);
  EXPECT_EQ(second.store.continued, false);
  EXPECT_EQ(second.program.Rows().RowCount(), 0);
  EXPECT_EQ(second.front.rowsAppended, 0);
}

TEST(SessionJournal, AFinishedListIsDeletedQuietlyAndAnOlderOneOffered) {
  RecordingJournal finished;
  finished.imports[0] = "111\n\n";
  finished.cells[{0, StatusColumn}] = Text(texts::kRowDone);
  RecordingJournal empty;
  RecordingJournal older;
  older.imports[0] = "777\n";
  Session session;
  session.store.earlier = {finished, empty, older};
  session.program.Handle(events::ListenSucceeded{session.store});
  EXPECT_EQ(session.store.deleted, 2);
  ASSERT_EQ(session.front.boxes.size(), 1u);
  EXPECT_EQ(session.front.boxes[0].text, OfferText(1, 0, "1", "777"));
}

TEST(SessionJournal, JournalsThatDoNotAddUpAreSetAside) {
  RecordingJournal gap;  // an import after rows that are not there
  gap.imports[5] = "111\n";
  RecordingJournal cellOutside;
  cellOutside.imports[0] = "111\n";
  cellOutside.cells[{1, StatusColumn}] = "x";
  RecordingJournal timesOutside;
  timesOutside.imports[0] = "111\n";
  timesOutside.times[-1] = CallTimes{1, 2, 3, 1};
  RecordingJournal placeOutside;
  placeOutside.imports[0] = "111\n";
  placeOutside.place = BatchPlace{2, false, true, {}};
  Session session;
  session.store.earlier = {gap, cellOutside, timesOutside, placeOutside};
  session.program.Handle(events::ListenSucceeded{session.store});
  EXPECT_EQ(session.store.setAside.size(), 4u);
  EXPECT_TRUE(session.front.boxes.empty());
  EXPECT_EQ(session.program.Rows().RowCount(), 0);
  EXPECT_EQ(session.store.continued, false);
  EXPECT_EQ(session.front.diagnostics.size(), 4u);
}

// The batch past the end of a list whose earlier rows lack their "OK" (a
// row chosen further down, say): those rows are next.
TEST(SessionJournal, ABatchAtTheEndOfAnUnfinishedListGoesBackToItsFirstUndoneRow) {
  RecordingJournal journal;
  journal.imports[0] = "111\n222\n";
  journal.cells[{1, StatusColumn}] = Text(texts::kRowDone);
  journal.place = BatchPlace{1, true, true, {}};
  Session session;
  session.store.earlier = {journal};
  session.program.Handle(events::ListenSucceeded{session.store});
  ASSERT_EQ(session.front.boxes.size(), 1u);
  EXPECT_EQ(session.front.boxes[0].text, OfferText(2, 1, "1", "111"));
  session.program.Handle(events::ClientEntered{"p"});
  session.StartAndTick();
  EXPECT_EQ(session.Dials(), TextList{"111"});
}

TEST(SessionJournal, WhatASessionRecords) {
  Session s;
  s.program.Handle(events::ListenSucceeded{s.store});
  s.program.Handle(events::ClientEntered{"p"});
  s.Import("111\n222\n");
  const RecordingJournal& journal = s.store.session;
  EXPECT_EQ(journal.imports.at(0), "111\n222\n");
  s.StartAndTick();
  EXPECT_EQ(journal.place, (BatchPlace{0, false, true, {}}));
  s.now = 1003;
  s.program.Handle(events::DataArrived{"p", "ZZTH;"});
  s.now = 1004;
  s.program.Handle(events::DataArrived{"p", "ZZTH;"});
  s.now = 1008;
  s.program.Handle(events::DataArrived{"p", "DHGD;"});
  EXPECT_EQ(journal.place, (BatchPlace{0, true, true, {}}));
  s.now = 1010;
  s.program.Handle(events::DataArrived{"p", "ZZTH;DHGD;"});  // a late call's end: row 0 keeps its own
  EXPECT_EQ(journal.times.at(0).inCall, 1004);
  EXPECT_EQ(journal.times.at(0).ended, 1008);
  s.now = 1011;
  s.program.Handle(events::Tick{});
  EXPECT_EQ(journal.cells.at({0, StatusColumn}), texts::kRowDone);
  EXPECT_EQ(journal.times.at(1).dialled, 1011);
  EXPECT_EQ(journal.place, (BatchPlace{1, false, true, {}}));
  // Ticks that change nothing record nothing.
  const int records = journal.records;
  s.program.Handle(events::Tick{});
  s.program.Handle(events::Tick{});
  EXPECT_EQ(journal.records, records);
}

}  // namespace session_journal_test
}  // namespace dialer
