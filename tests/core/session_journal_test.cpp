// The program's journal: what a session records, and the list a later start
// picks up from it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/event_script.h"
#include "common/fake_front_end.h"
#include "common/recording_journal.h"
#include "common/temp_dir.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace session_journal_test {

using namespace test;

struct Session : test::ScriptRig {
  FakeJournalStore store;
  BackgroundWork work{front};

  Session() {
    front.acceptingClients = {"p"};
    program.UseBackgroundWork(work);
  }
  void Import(const std::string& bytes) { test::RunScript(*this, {test::Import(bytes)}); }
  void StartAndTick() { test::RunScript(*this, {test::Start(), test::Ticks()}); }
  TextList Dials() { return test::DialsTo(*this, "p"); }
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
  std::vector<test::Step> events;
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
  test::RunScript(first, c.events);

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
    {"Import", {}, "....", "....", OfferText(4, 0, "1", "111"), {"111", "222"}, {}},
    {"Dial",
     {Start(), Ticks()},
     "....",
     "....",
     OfferText(4, 0, "1", "111"),
     {"111", "222"},
     {1000, 0, 0}},
    {"InCall",
     {Start(), Ticks(), At(1005), Data("p", "ZZTH;")},
     "....",
     "....",
     OfferText(4, 0, "1", "111"),
     {"111", "222"},
     {1000, 1005, 0}},
    // The call ended before the tick that marks it: the row counts as done.
    {"CallEnd",
     {Start(), Ticks(), At(1005), Data("p", "ZZTH;"), At(1009), Data("p", "DHGD;")},
     "x...",
     "....",
     OfferText(4, 1, "2", "222"),
     {"222", "333"},
     {1000, 1005, 1009}},
    {"TickAfterCallEnd",
     {Start(), Ticks(), Data("p", "ZZTH;DHGD;"), Ticks()},
     "x...",
     "....",
     OfferText(4, 1, "2", "222"),
     {"222", "333"},
     {1000, 1000, 1000}},
    {"Mark", {Mark(3)}, "....", "...m", OfferText(4, 0, "1", "111"), {"111", "222"}, {}},
    // The blank row is passed over: the last number is next.
    {"SecondCallEnded",
     {Start(), Ticks(), Data("p", "ZZTH;DHGD;"), Ticks(), Data("p", "ZZTH;DHGD;")},
     "xx..",
     "....",
     OfferText(4, 2, "4", "333"),
     {"333"},
     {1000, 1000, 1000}},
    // A dial lost with its connection is owed again: the same row next.
    {"DialLost",
     {Start(), Ticks(), Leave("p")},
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

// A large text is read and its lines found on a worker; the journal keeps the
// text on the event thread, and its rows show only once the journal has kept
// all of it.
TEST(SessionJournal, ALargeImportIsKeptWholeBeforeItsRowsShow) {
  Session s;
  s.program.Handle(events::ListenSucceeded{s.store});
  std::string text;
  int lines = 0;
  for (; text.size() < (2u << 20); ++lines) text += std::to_string(13800000000LL + lines) + "\r\n";
  int shownWhenKept = -1;
  std::thread::id keptOn;
  s.store.session.onImport = [&s, &shownWhenKept, &keptOn] {
    shownWhenKept = s.front.rowsAppended;
    keptOn = std::this_thread::get_id();
  };
  bool keptWhenShown = false;
  std::thread::id shownOn;
  s.front.onRowsAppended = [&s, &text, &keptWhenShown, &shownOn] {
    keptWhenShown = s.store.session.imports.count(0) == 1 && s.store.session.imports.at(0) == text;
    shownOn = std::this_thread::get_id();
  };
  s.Import(text);
  while (s.program.Importing()) ASSERT_TRUE(s.front.RunPostedTask());
  EXPECT_EQ(shownWhenKept, 0);
  EXPECT_TRUE(keptWhenShown);
  EXPECT_EQ(keptOn, std::this_thread::get_id());
  EXPECT_EQ(shownOn, std::this_thread::get_id());
  EXPECT_GE(s.work.Workers(), 1u);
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
    Step event;
  } steps[] = {
      {"import", Import(kFile)},
      {"drop of two files",
       [](ScriptRig& rig) {
         rig.program.Handle(
             events::FilesDropped{{rig.dir.Write("a.txt", "444"), rig.dir.Write("b.txt", "5")}});
       }},
      {"tick that dials", Ticks()},
      {"in call", Data("p", "ZZTH;")},
      {"hang-up", Data("p", "DHGD;")},
      {"tick that marks and dials", Ticks()},
      {"mark", Mark(3)},
      {"start here", StartHere(3)},
      {"label key", Key(1, '3')},
      {"redial pass", Redial(1)},
      {"do not call", DoNotCall(3)},
  };
  for (const auto& step : steps) {
    const int before = journal.transactions;
    step.event(s);
    EXPECT_EQ(journal.uncommitted, 0) << step.name;
    EXPECT_EQ(journal.transactions, before + 1) << step.name;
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
  s.program.Handle(
      events::DataArrived{"p", "ZZTH;DHGD;"});  // a late call's end: row 0 keeps its own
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
