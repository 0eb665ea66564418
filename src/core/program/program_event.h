// Every event the program handles, by kind. A front end turns each platform
// event into one of these and hands it to DialerProgram::Handle, the one
// door through which events enter: there the exception policy, the journal's
// one transaction per event and the rules for events that come while a box is
// open are applied once, for every kind alike. A new event is a new kind here
// and a case behind the door.
//
// Texts are views of GBK bytes owned by the caller for the call's length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <variant>
#include <vector>

#include "core/program/window_design.h"

namespace dialer {

class JournalStore;
struct ExportOutcome;
struct TableRead;
struct TextRead;

namespace events {

// The window exists, still hidden.
struct WindowCreated {};
// The phone link listens: this copy keeps the journal.
struct ListenSucceeded {
  JournalStore& journals;
};
// The phone link cannot listen on the port, for the reason the system gave.
struct ListenFailed {
  std::uint16_t port = 0;
  std::string_view reason;
};

// A client address ("a.b.c.d:port") names a connection from its entry to
// its leaving.
struct ClientEntered {
  std::string_view client;
};
struct DataArrived {
  std::string_view client;
  std::string_view bytes;
};
struct ClientLeft {
  std::string_view client;
};

// One tick of 时钟1.
struct Tick {};

// 按钮1 with the text typed into 编辑框_号码.
struct TestDialClicked {
  std::string_view typedNumber;
};
// 按钮2, 按钮4 and 按钮5.
struct AddressListClicked {};
struct StartClicked {};
struct StopClicked {};

// A file chosen in the open dialog, and files dropped at once (imported in
// the order given).
struct NumberFileChosen {
  std::filesystem::path path;
};
struct FilesDropped {
  std::vector<std::filesystem::path> paths;
};

// A command of the list's popup menu with the row it acts on (-1: none);
// 标记 and 复制 act on the row selected when they run.
struct MenuChosen {
  MenuCommand command;
  int row = -1;
};
// A key typed on the list with the row selected then (-1: none).
struct ListKey {
  char key = 0;
  int selectedRow = -1;
};

// An export's worker is done: its outcome, back on the event thread.
struct ExportWritten {
  const ExportOutcome& outcome;
};

// A table file's worker is done: what it read, back on the event thread.
struct TableReadDone {
  TableRead& read;
};
// A large number file's worker is done: its text and lines.
struct TextReadDone {
  TextRead& read;
};
// Time to show how far the import under way has come (`import` names it).
struct ImportProgressDue {
  std::uint64_t import = 0;
};

// Time for the next slice of the check after an import.
struct RepeatCheckDue {};

// The exit step of a normal end.
struct Exit {};

// The adb link's connections to the adb server, by the id the link gave
// them: connected, bytes read, closed (or never made).
struct AdbConnected {
  std::uint64_t id = 0;
};
struct AdbBytes {
  std::uint64_t id = 0;
  std::string_view bytes;
};
struct AdbClosed {
  std::uint64_t id = 0;
};
// The adb link's own tick, every AdbLink::kTickPeriodMs, with a monotonic
// clock's milliseconds.
struct AdbTick {
  std::int64_t now = 0;
};

}  // namespace events

using ProgramEvent = std::variant<
    events::WindowCreated, events::ListenSucceeded, events::ListenFailed, events::ClientEntered,
    events::DataArrived, events::ClientLeft, events::Tick, events::TestDialClicked,
    events::AddressListClicked, events::StartClicked, events::StopClicked, events::NumberFileChosen,
    events::FilesDropped, events::MenuChosen, events::ListKey, events::ExportWritten, events::Exit,
    events::AdbConnected, events::AdbBytes, events::AdbClosed, events::AdbTick,
    events::TableReadDone, events::ImportProgressDue, events::TextReadDone, events::RepeatCheckDue>;

}  // namespace dialer
