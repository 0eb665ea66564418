// The program driven event by event, as a front end would drive it, with a
// front end that records what it is asked to do.
#include "core/program/dialer_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/event_script.h"
#include "common/fake_front_end.h"
#include "common/temp_dir.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace dialer_program_test {

using namespace test;

// Texts the link box is expected to carry when a phone connects and when it leaves; the scenarios
// compare the front end's boxes with these in order.
const Text kConnected(texts::kPhoneConnected);
const Text kLeft(texts::kPhoneDisconnected);

// Parameterised over Scenario values, each holding the list of steps that one run is driven by.
class DialerProgramTest : public testing::TestWithParam<Scenario> {};

TEST_P(DialerProgramTest, Runs) {
  // A fresh rig per scenario: the program and its recording front end start empty each time, so
  // one scenario's connections, rows or timer never reach the next.
  ScriptRig rig;
  // Steps run in order, and each expectation step checks the rig where it stands in the list, so
  // it sees only what the steps before it did.
  RunScript(rig, GetParam().steps);
  // Whatever happened, no box was ever stacked on another.
  EXPECT_LE(rig.front.mostBoxesOpen, 1);
}

// ScenarioName gives each instance its Scenario's name. In TypicalRun, the three Ticks after the
// in-call report add no dial. The dials grow from {"111"} to {"111", "222"} only on the tick after
// the hang-up report, and the marks go from "..." to "x..", where a dot is an unmarked row and an
// x a marked one. In DialLostOnADeadConnectionSentAgain, 222 reaches "new" only on the first tick
// after "old" has left, not while both are open.
INSTANTIATE_TEST_SUITE_P(
    Events, DialerProgramTest,
    testing::Values(
        // The run a user makes: connect, import, start, three calls, stop.
        Scenario{"TypicalRun",
                 {Enter("10.0.0.5:40001"),
                  ExpectPhone("10.0.0.5:40001"),
                  ExpectBoxes({kConnected}),
                  Import("111\r\n222\r\n333"),
                  ExpectMarks("..."),
                  Start(),
                  ExpectTimer(1000, 1),
                  Ticks(),
                  ExpectDials("10.0.0.5:40001", {"111"}),
                  Data("10.0.0.5:40001", "BCDH;"),
                  ExpectStatusLabel(texts::kStatusOutgoing),
                  Data("10.0.0.5:40001", "ZZTH;"),
                  ExpectStatusLabel(texts::kStatusInCall),
                  Ticks(3),
                  ExpectDials("10.0.0.5:40001", {"111"}),
                  Data("10.0.0.5:40001", "DHGD;"),
                  ExpectStatusLabel(texts::kStatusHungUp),
                  Ticks(),
                  ExpectDials("10.0.0.5:40001", {"111", "222"}),
                  ExpectMarks("x.."),
                  Call("10.0.0.5:40001"),
                  Stop(),
                  ExpectTimer(0, 1),
                  Ticks(),
                  Start(),
                  ExpectTimer(1000, 2),
                  Ticks(),
                  ExpectDials("10.0.0.5:40001", {"111", "222", "333"}),
                  ExpectMarks("xx."),
                  Call("10.0.0.5:40001"),
                  Ticks(),
                  ExpectMarks("xxx"),
                  ExpectDials("10.0.0.5:40001", {"111", "222", "333"}),
                  Leave("10.0.0.5:40001"),
                  ExpectBoxes({kConnected, kLeft}),
                  ExpectPhone("10.0.0.5:40001")}},
        Scenario{"StartTwiceKeepsTheRhythm",
                 {Start(), Start(), ExpectTimer(1000, 1), Stop(), Stop(), ExpectTimer(0, 1)}},
        Scenario{"TestDialGoesOutAsTyped",
                 {TestDial("123"), Enter("A"), TestDial("123"), TestDial(""), TestDial(" 1 a"),
                  ExpectDials("A", {"123", "", " 1 a"})}},
        // A stray connection that leaves hands dialling back to the phone.
        Scenario{
            "StrayConnectionClosingKeepsThePhone",
            {Enter("phone"), Enter("stray"), ExpectPhone("stray"), Leave("stray"),
             ExpectPhone("phone"), Import("111"), Start(), Ticks(), ExpectDials("phone", {"111"})}},
        Scenario{"NewestStillOpenTakesOver",
                 {Enter("a"), Enter("b"), Enter("c"), Leave("c"), ExpectPhone("b"), Leave("a"),
                  ExpectPhone("b"), Leave("b"), ExpectPhone("b"), Enter("d"), ExpectPhone("d")}},
        // The phone left the Wi-Fi right after a hang-up: the next dial went
        // into its dead connection. It reconnects; the dial is sent again only
        // once the dead connection is closed.
        Scenario{"DialLostOnADeadConnectionSentAgain",
                 {Enter("old"),
                  Import("111\r\n222\r\n333"),
                  Start(),
                  Ticks(),
                  Call("old"),
                  Ticks(),
                  ExpectDials("old", {"111", "222"}),
                  Enter("new"),
                  Ticks(3),
                  ExpectDials("new", {}),
                  Leave("old"),
                  ExpectDials("new", {}),
                  Ticks(),
                  ExpectDials("new", {"222"}),
                  Data("new", "BCDH;"),
                  Ticks(3),
                  ExpectDials("new", {"222"}),
                  Data("new", "ZZTH;DHGD;"),
                  Ticks(),
                  ExpectDials("new", {"222", "333"}),
                  ExpectMarks("xx.")}},
        Scenario{"DialReportedOnIsNeverSentTwice",
                 {Enter("old"), Import("111\r\n222"), Start(), Ticks(), Data("old", "BCDH;"),
                  Leave("old"), Enter("new"), Ticks(5), ExpectDials("new", {}),
                  Data("new", "ZZTH;DHGD;"), Ticks(), ExpectDials("new", {"222"})}},
        Scenario{"OnlyARecognisedReportFromThatConnectionCounts",
                 {Enter("old"), Enter("other"), Import("111"), Start(), Ticks(),
                  ExpectDials("other", {"111"}), Data("other", "hello;"), Data("old", "BCDH;"),
                  Leave("other"), Ticks(), ExpectDials("old", {"111"})}},
        Scenario{"TestDialNeverSentAgain",
                 {Enter("a"), Enter("b"), TestDial("123"), Leave("b"), Start(), Ticks(),
                  ExpectDials("a", {})}},
        // Blank lines between groups and at the end: passed over, unmarked.
        Scenario{"BlankRowsPassedOver",
                 {Enter("A"), Import("\r\n111\r\n \r\n\t\r\n222\r\n\r\n"), Start(), Ticks(),
                  ExpectDials("A", {"111"}), Call("A"), Ticks(), ExpectDials("A", {"111", "222"}),
                  ExpectMarks(".x...."), Call("A"), Ticks(3), ExpectDials("A", {"111", "222"}),
                  ExpectMarks(".x..x.")}},
        // Reports cut by TCP at any place, held per connection.
        Scenario{"SplitReportsJoined",
                 {Enter("A"), Import("111\r\n222\r\n333"), Start(), Ticks(), Data("A", "ZZ"),
                  Data("A", "TH;D"), Data("A", "H"), ExpectStatusLabel(texts::kStatusInCall),
                  Data("A", "GD;"), ExpectStatusLabel(texts::kStatusHungUp), Ticks(),
                  ExpectDials("A", {"111", "222"}), Data("A", "ZZTH;\r\n"), Data("A", "DHGD;\r\n"),
                  Ticks(), ExpectDials("A", {"111", "222", "333"})}},
        Scenario{"HeldBytesBelongToTheirConnection",
                 {Enter("A"), Enter("B"), Data("A", "ZZTH;"), Data("A", "DH"), Data("B", "GD;"),
                  ExpectStatusLabel(texts::kStatusInCall), Leave("A"), Enter("A2"),
                  Data("A2", "GD;"), ExpectStatusLabel(texts::kStatusInCall)}},
        // One link box, always telling the latest state.
        Scenario{"StormWhileTheBoxIsOpenChangesItsText",
                 {WhileNextBoxOpen({Leave("a"), Enter("b"), Leave("b"), Enter("c"),
                                    ExpectOpenBox(kConnected), Leave("c"), ExpectOpenBox(kLeft),
                                    ExpectPhone("c")}),
                  Enter("a"), ExpectBoxes({kConnected}), Enter("d"),
                  ExpectBoxes({kConnected, kConnected})}},
        Scenario{"BoxThatCannotChangeTellsTheLatestAfterwards",
                 {[](ScriptRig& rig) { rig.front.boxesChangeText = false; },
                  WhileNextBoxOpen({Leave("a"), Enter("b"), Leave("b")}), Enter("a"),
                  ExpectBoxes({kConnected, kLeft})}},
        Scenario{"BoxThatCannotChangeSaysNothingTwice",
                 {[](ScriptRig& rig) { rig.front.boxesChangeText = false; },
                  WhileNextBoxOpen({Leave("a"), Enter("b")}), Enter("a"), ExpectBoxes({kConnected}),
                  ExpectPhone("b")}},
        Scenario{"TicksAndReportsRunWhileTheBoxIsOpen",
                 {Import("111\r\n222"), Start(),
                  WhileNextBoxOpen({Ticks(), Call("A"), Ticks(), ExpectDials("A", {"111", "222"})}),
                  Enter("A"), ExpectMarks("x.")}}),
    ScenarioName);

// The edit takes the first address a phone can reach. The list box gets one line per address,
// padded with thirteen spaces and ended with CRLF, under OK and Cancel.
TEST(DialerProgramWindowTest, AddressesInTheEditAndTheBox) {
  FakeFrontEnd front;
  front.addresses = {"192.168.1.20", "10.0.0.2"};
  DialerProgram program(front);
  program.Handle(events::WindowCreated{});
  // WindowCreated fills the edit from front.addresses, so the addresses must be set before the
  // event is handled.
  EXPECT_EQ(front.address, "192.168.1.20");
  program.Handle(events::AddressListClicked{});
  ASSERT_EQ(front.boxes.size(), 1u);
  EXPECT_EQ(front.boxes[0].text, "             192.168.1.20\r\n             10.0.0.2\r\n");
  EXPECT_EQ(front.boxes[0].buttons, MessageButtons::OkCancel);
  EXPECT_EQ(front.boxes[0].title, texts::kAddressListTitle);

  // Eleven addresses: the box lists ten. None: the window still opens.
  front.addresses.assign(11, "1.2.3.4");
  program.Handle(events::AddressListClicked{});
  EXPECT_EQ(front.boxes[1].text.size(), 10 * (13 + 7 + 2));
  front.addresses.clear();
  // WindowCreated again with no addresses empties the edit rather than keeping 192.168.1.20.
  program.Handle(events::WindowCreated{});
  EXPECT_EQ(front.address, "");
  program.Handle(events::AddressListClicked{});
  // The box still opens, as boxes[2], with empty text.
  EXPECT_EQ(front.boxes[2].text, "");

  // Loopback first (a Windows host name can resolve to it): the edit gets
  // the first address a phone can reach, and the box leaves loopback out.
  front.addresses = {"127.0.0.1", "192.168.1.20", "127.0.1.1"};
  program.Handle(events::WindowCreated{});
  EXPECT_EQ(front.address, "192.168.1.20");
  program.Handle(events::AddressListClicked{});
  EXPECT_EQ(front.boxes[3].text, "             192.168.1.20\r\n");
}

// A listen failure goes only to the diagnostics list, as one line that names the port and the
// reason after a dash; the user sees no box.
TEST(DialerProgramWindowTest, AFailedListenLeavesALineForSupportAndNoBox) {
  FakeFrontEnd front;
  DialerProgram program(front);
  program.Handle(events::ListenFailed{12345, "address in use"});
  EXPECT_TRUE(front.boxes.empty());
  ASSERT_EQ(front.diagnostics.size(), 1u);
  EXPECT_EQ(front.diagnostics[0], "cannot listen on port 12345 - address in use");
}

TEST(DialerProgramWindowTest, MarkAndCopyActOnTheSelectedRow) {
  FakeFrontEnd front;
  DialerProgram program(front);
  test::TempDir dir;
  // The file gives three rows: 111, then 2\r2, whose lone CR does not end a row, then the last
  // bytes, which still make a row though no line end follows them.
  program.Handle(events::NumberFileChosen{dir.Write("n.txt", "111\r\n2\r2\r\n\xB2\xA6")});
  EXPECT_EQ(front.rowsAppended, 3);
  // Row 1 is marked twice, then -1 (no selection) and 3 (one past the last row); those last two
  // change nothing.
  for (int row : {1, 1, -1, 3}) program.Handle(events::MenuChosen{MenuCommand::Mark, row});
  // A second Mark on the same row leaves the mark in place rather than taking it off. Each Mark on
  // row 1 still reports its cell as changed, which gives the two entries below.
  EXPECT_EQ(program.Rows().CellText(1, MarkColumn), texts::kRowMark);
  EXPECT_EQ(program.Rows().CellText(0, MarkColumn), "");
  EXPECT_EQ(front.changedCells, (std::vector<std::pair<int, int>>{{1, 3}, {1, 3}}));
  // Each Copy adds one entry to the clipboard record: row 2's bytes come back unchanged, and -1
  // copies an empty text.
  for (int row : {1, 2, -1}) program.Handle(events::MenuChosen{MenuCommand::Copy, row});
  EXPECT_EQ(front.clipboard, (TextList{"2\r2", "\xB2\xA6", ""}));
}

// The dialog starts at the file it gave last; a drop changes that file not,
// but like the dialog it moves the folder the last import came from.
TEST(DialerProgramWindowTest, RemembersTheChosenFileAndTheFolderOfTheLastImport) {
  FakeFrontEnd front;
  DialerProgram program(front);
  test::TempDir dir;
  // Both are empty paths before any import.
  EXPECT_EQ(program.LastChosenFile(), std::filesystem::path());
  EXPECT_EQ(program.ImportFolder(), std::filesystem::path());
  const std::filesystem::path chosen = dir.Write("chosen.txt", "1");
  // Choosing a file that gives rows sets both: the file itself and its folder.
  program.Handle(events::NumberFileChosen{chosen});
  EXPECT_EQ(program.LastChosenFile(), chosen);
  EXPECT_EQ(program.ImportFolder(), dir.Path());

  std::filesystem::create_directory(dir.Path() / "sub");
  const std::filesystem::path dropped = dir.Write("sub/dropped.txt", "2");
  // A drop of one readable file and one missing file moves the import folder to sub, where the
  // readable one is, but leaves the chosen file as it was.
  program.Handle(events::FilesDropped{{dropped, dir.Path() / "missing.txt"}});
  EXPECT_EQ(program.LastChosenFile(), chosen);
  EXPECT_EQ(program.ImportFolder(), dir.Path() / "sub");

  // A file that gives no rows is not where the numbers came from.
  program.Handle(events::NumberFileChosen{dir.Path() / "gone" / "missing.txt"});
  EXPECT_EQ(program.ImportFolder(), dir.Path() / "sub");
}

TEST(DialerProgramWindowTest, FilesThatGiveNoRowsAreNotedForSupport) {
  FakeFrontEnd front;
  DialerProgram program(front);
  test::TempDir dir;
  // A missing file, a folder and a two-line file: only the last gives rows, and each of the other
  // two leaves one diagnostic line, two in all.
  program.Handle(events::FilesDropped{{dir.Path() / "missing.txt", dir.Path(), dir.Write("a.txt", "1\r\n2")}});
  EXPECT_EQ(program.Rows().RowCount(), 2);
  EXPECT_EQ(program.Rows().CellText(1, SerialColumn), "2");
  EXPECT_EQ(front.diagnostics.size(), 2u);
}

TEST(DialerProgramWindowTest, ExitStepLetsGoOfTheTexts) {
  FakeFrontEnd front;
  DialerProgram program(front);
  // A client and a report set the phone and the status texts first, so the checks after Exit see
  // them emptied, not merely never set.
  program.Handle(events::ClientEntered{"A"});
  program.Handle(events::DataArrived{"A", "ZZTH;"});
  program.Handle(events::Exit{});
  EXPECT_EQ(program.PhoneClient(), "");
  EXPECT_EQ(program.StatusBefore(), "");
  EXPECT_EQ(program.StatusAfter(), "");
}

}  // namespace dialer_program_test
}  // namespace dialer
