// Every kind of event through the program's one door: whatever an event
// records is one transaction, committed before the next event; and a handler
// that throws is written down for support while the program goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <variant>

#include "common/event_script.h"
#include "common/fake_adb_server.h"
#include "common/fake_front_end.h"
#include "common/platform_calls.h"
#include "common/recording_journal.h"
#include "common/temp_dir.h"
#include "core/export/results_writer.h"
#include "core/link/message_codec.h"
#include "core/program/dialer_program.h"

namespace dialer {
namespace event_door_test {

// A program with its journal, a phone "A" and three rows, started.
struct Door : test::ScriptRig {
  test::FakeJournalStore journals;
  ExportOutcome failedExport{ExportFailure::DiskFull, "disk full"};
  // A table's worker done with one row read.
  TableRead tableRead;
  // A large text's worker done.
  TextRead textRead;

  Door() {
    using namespace test;
    RunScript(*this, {Listen(journals), Enter("A"), Import("111\r\n222\r\n333\r\n"), Start()});
    front.boxes.clear();
    tableRead.summary.columns.number = 0;
    tableRead.summary.rows = 1;
    tableRead.rows.Row({"777", "n", "r", false});
    textRead = ReadText(dir.Write("big.txt", "888\r\n999"), test::OpenForReading, {}, {}, {});
  }
  ~Door() { program.StopUsingAdbServer(); }
  void Dial() { test::RunScript(*this, {test::Ticks()}); }

  // An adb server listing these devices, with the link following its list.
  void UseAdb(std::string devices, std::vector<std::vector<std::string>> plans = {}) {
    adb = std::make_unique<test::FakeAdbServer>();
    adb->devices = std::move(devices);
    adb->phones["s1"].plans = {plans.begin(), plans.end()};
    program.UseAdbServer(*adb, {});
    RunAdb(300);
  }
  // The link's ticks for `ms`, the server answering after each.
  void RunAdb(std::int64_t ms) {
    for (const std::int64_t end = monotonic + ms; monotonic < end;) {
      monotonic += adb::AdbLink::kTickPeriodMs;
      program.Handle(events::AdbTick{monotonic});
      adb->Serve(program);
    }
  }
  // The poll the link has open, answered up to its close: `dump` is in.
  adb::ConnectionId PollAnsweredButOpen(const std::string& dump) {
    for (int i = 0; i < 50 && adb->open.size() < 2; ++i)
      program.Handle(events::AdbTick{monotonic += adb::AdbLink::kTickPeriodMs});
    const adb::ConnectionId id = std::prev(adb->open.end())->first;
    program.Handle(events::AdbConnected{id});
    program.Handle(events::AdbBytes{id, "OKAY"});
    EXPECT_NE(adb->open[id].find("dumpsys"), std::string::npos);
    bytes = "OKAY" + dump;
    program.Handle(events::AdbBytes{id, bytes});
    return id;
  }

  std::unique_ptr<test::FakeAdbServer> adb;
  std::int64_t monotonic = 0;
  std::string bytes;  // what an AdbBytes event carries
};

struct Case {
  const char* name;
  std::function<void(Door&)> before;
  std::function<ProgramEvent(Door&)> event;
  int transactions;     // what the event commits
  const char* throwIn;  // a platform call the handler makes; empty: none to fail
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const auto kNothing = [](Door&) {};

const Case kCases[] = {
    {"WindowCreated", kNothing, [](Door&) { return events::WindowCreated{}; }, 0, "SetAddressText"},
    {"ListenSucceededAgain", kNothing, [](Door& d) { return events::ListenSucceeded{d.journals}; },
     0, ""},
    {"ListenFailed", kNothing,
     [](Door&) {
       return events::ListenFailed{12345, "in use"};
     },
     0, ""},
    {"ClientEntered", kNothing, [](Door&) { return events::ClientEntered{"B"}; }, 0, "ShowMessage"},
    {"DataArrivedEndsACall", [](Door& d) { d.Dial(); },
     [](Door&) {
       return events::DataArrived{"A", "BCDH;ZZTH;DHGD;"};
     },
     1, "SetStatusText"},
    {"ClientLeftOwesItsDial", [](Door& d) { d.Dial(); },
     [](Door&) { return events::ClientLeft{"A"}; }, 0, "ShowMessage"},
    {"TickDials", kNothing, [](Door&) { return events::Tick{}; }, 1, "SendToClient"},
    {"TestDial", kNothing, [](Door&) { return events::TestDialClicked{"123"}; }, 0, "SendToClient"},
    {"AddressList", kNothing, [](Door&) { return events::AddressListClicked{}; }, 0, "ShowMessage"},
    {"Start", [](Door& d) { d.program.Handle(events::StopClicked{}); },
     [](Door&) { return events::StartClicked{}; }, 0, "SetTimerPeriod"},
    {"Stop", kNothing, [](Door&) { return events::StopClicked{}; }, 0, "SetTimerPeriod"},
    {"FileChosen", kNothing,
     [](Door& d) { return events::NumberFileChosen{d.dir.Write("m.txt", "444\r\n")}; }, 1,
     "OpenForReading"},
    {"FilesDropped", kNothing,
     [](Door& d) {
       return events::FilesDropped{{d.dir.Write("p.txt", "555"), d.dir.Write("q.txt", "666")}};
     },
     1, "OpenForReading"},
    {"Mark", kNothing,
     [](Door&) {
       return events::MenuChosen{MenuCommand::Mark, 0};
     },
     1, "CellChanged"},
    {"Copy", kNothing,
     [](Door&) {
       return events::MenuChosen{MenuCommand::Copy, 0};
     },
     0, "SetClipboardText"},
    {"StartHere", kNothing,
     [](Door&) {
       return events::MenuChosen{MenuCommand::StartHere, 2};
     },
     1, ""},
    {"ExportWithoutWriter", kNothing,
     [](Door&) {
       return events::MenuChosen{MenuCommand::Export, -1};
     },
     0, ""},
    {"RedialLabel",
     [](Door& d) {
       d.program.Handle(events::ListKey{'3', 1});
       d.program.Handle(events::ListKey{'3', 2});
     },
     [](Door&) {
       return events::MenuChosen{MenuCommand::RedialLabel, 1};
     },
     1, ""},
    {"DoNotCall", kNothing,
     [](Door&) {
       return events::MenuChosen{MenuCommand::DoNotCall, 0};
     },
     1, "CellChanged"},
    {"ListKey", kNothing,
     [](Door&) {
       return events::ListKey{'3', 0};
     },
     1, "CellChanged"},
    {"ExportFailed", kNothing, [](Door& d) { return events::ExportWritten{d.failedExport}; }, 0,
     "ShowMessage"},
    {"Exit", kNothing, [](Door&) { return events::Exit{}; }, 0, ""},
    // Without an adb link (no adb server given) its events change nothing.
    {"AdbConnected", kNothing, [](Door&) { return events::AdbConnected{1}; }, 0, ""},
    {"AdbBytes", kNothing,
     [](Door&) {
       return events::AdbBytes{1, "OKAY"};
     },
     0, ""},
    {"AdbClosed", kNothing, [](Door&) { return events::AdbClosed{1}; }, 0, ""},
    {"AdbTick", kNothing, [](Door&) { return events::AdbTick{100}; }, 0, ""},
    {"TableReadDone", kNothing, [](Door& d) { return events::TableReadDone{d.tableRead}; }, 1,
     "ShowMessage"},
    {"TextReadDone", kNothing, [](Door& d) { return events::TextReadDone{d.textRead}; }, 1,
     "RowsAppended"},
    // Due for an import that has ended: nothing to show.
    {"ImportProgressDue", kNothing, [](Door&) { return events::ImportProgressDue{7}; }, 0, ""},
    // With no check of an import under way: nothing to do.
    {"RepeatCheckDue", kNothing, [](Door&) { return events::RepeatCheckDue{}; }, 0, ""},
    // With a link, each with work to do.
    {"AdbConnectedAsksForTheDevices", [](Door& d) { d.UseAdb(""); },
     [](Door& d) {
       // The server went and came back: the link follows its list anew.
       d.adb->Stop(d.program);
       d.adb->listening = true;
       d.program.Handle(events::AdbTick{d.monotonic += 5000});
       return events::AdbConnected{d.adb->open.begin()->first};
     },
     0, ""},
    {"AdbBytesListAPhone", [](Door& d) { d.UseAdb(""); },
     [](Door& d) {
       d.bytes = adb::EncodeHostRequest("s1\tdevice\n");
       return events::AdbBytes{*d.adb->track, d.bytes};
     },
     0, "ShowMessage"},
    {"AdbClosedEndsACall",
     [](Door& d) {
       d.UseAdb("s1\tdevice\n", {{test::RegistryDump(2, 1)}});
       d.Dial();
       d.RunAdb(1000);
     },
     [](Door& d) { return events::AdbClosed{d.PollAnsweredButOpen(test::RegistryDump(0, 7))}; }, 1,
     "SetStatusText"},
    {"AdbTickPassesOverADialNeverTaken",
     [](Door& d) {
       const std::vector<std::string> idle{test::RegistryDump(0, 0)};
       d.UseAdb("s1\tdevice\n", {idle, idle});
       // Lost once: owed again. The phone answers the dial a tick after it.
       d.Dial();
       d.RunAdb(15000 + adb::AdbLink::kTickPeriodMs);
       EXPECT_EQ(d.front.diagnostics.size(), 1u);
       d.Dial();
       d.RunAdb(15000);
     },
     [](Door& d) { return events::AdbTick{d.monotonic + adb::AdbLink::kTickPeriodMs}; }, 1,
     "CellChanged"},
};

class EventDoorTest : public testing::TestWithParam<Case> {};

TEST_P(EventDoorTest, AnEventIsOneTransaction) {
  Door d;
  GetParam().before(d);
  const int before = d.journals.session.transactions;
  d.program.Handle(GetParam().event(d));
  EXPECT_EQ(d.journals.session.uncommitted, 0);
  EXPECT_EQ(d.journals.session.transactions - before, GetParam().transactions);
  for (const std::string& line : d.front.diagnostics)
    EXPECT_EQ(line.find("unexpected error"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EventDoorTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           return param.param.name;
                         });

// Each kind whose handler makes a platform call has that call fail.
TEST(EventDoor, AHandlerThatThrowsIsLoggedAndTheProgramGoesOn) {
  for (const Case& c : kCases) {
    if (*c.throwIn == '\0') continue;
    SCOPED_TRACE(c.name);
    Door d;
    c.before(d);
    d.front.throwIn = c.throwIn;
    d.program.Handle(c.event(d));
    EXPECT_TRUE(d.front.throwIn.empty()) << "the handler never made the call";
    const std::string expected =
        std::string("unexpected error in a handler: ") + c.throwIn + " failed";
    EXPECT_NE(std::find(d.front.diagnostics.begin(), d.front.diagnostics.end(), expected),
              d.front.diagnostics.end());
    // What it recorded before it threw is committed with its event.
    EXPECT_EQ(d.journals.session.uncommitted, 0);
    // The program goes on: the next events are handled as ever.
    d.front.Accept("C");
    d.program.Handle(events::ClientEntered{"C"});
    d.program.Handle(events::TestDialClicked{"999"});
    ASSERT_FALSE(d.front.sentTo["C"].empty());
    EXPECT_EQ(d.front.sentTo["C"].back(), DialCommand("999"));
  }
}

// Every kind of event has a case above: a new kind added to the door without
// one fails here.
TEST(EventDoor, EveryKindHasACase) {
  std::vector<bool> seen(std::variant_size_v<ProgramEvent>, false);
  for (const Case& c : kCases) {
    Door d;
    c.before(d);
    seen[c.event(d).index()] = true;
  }
  for (std::size_t kind = 0; kind < seen.size(); ++kind)
    EXPECT_TRUE(seen[kind]) << "no case for event kind " << kind;
}

}  // namespace event_door_test
}  // namespace dialer
