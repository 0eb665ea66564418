// What the program asks of the platform it runs on. The program decides
// everything; a front end only shows, sends and reports. Every call carries
// its data as arguments, and texts are GBK bytes.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers/file_handle.h"
#include "core/pacing/pacing_settings.h"
#include "core/program/window_design.h"
#include "core/text/text.h"

namespace dialer {

enum class MessageButtons { Ok, OkCancel };
enum class MessageResult { Ok, Cancel };

struct SaveFileRequest {
  // Empty: wherever the platform's dialog starts.
  std::filesystem::path startFolder;
  std::filesystem::path suggestedName;
  // The first one is chosen at first; the chosen one's extension is added to
  // a name typed without one.
  std::vector<FileFilter> filters;
};

// The platform's conversions as plain functions that hold nothing of the
// front end: what a worker converts with (an export's texts and times), so
// that no thread but the event thread ever calls the front end.
struct WorkerConversions {
  // Whole two-byte GBK characters to UTF-16, as GbkPairsToUtf16.
  std::function<std::u16string(std::string_view)> decodePairs;
  // As LocalTime.
  std::function<std::optional<std::tm>(std::int64_t)> localTime;
  // As Utf16ToGbk.
  std::function<Text(std::u16string_view)> utf16ToGbk;
};

// What the host gives that has nothing to do with the window.
class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  // The PC's IPv4 addresses in dotted-quad form, in the order the host's
  // lookup gives them; empty when it has none. The program picks those the
  // phone is told (AddressesForPhone).
  virtual TextList LocalAddresses() = 0;

  // UTF-16 code units to GBK, "?" for what GBK cannot hold.
  virtual Text Utf16ToGbk(std::u16string_view units) = 0;
  // Whole two-byte GBK characters to UTF-16, U+FFFD for each one GBK leaves
  // undefined.
  virtual std::u16string GbkPairsToUtf16(std::string_view pairs) = 0;
  // The same conversions for a worker to take along.
  virtual WorkerConversions ConversionsForWorkers() = 0;

  // The file opened for reading; null when it cannot be. Only the platform
  // knows how a path names a file.
  virtual FileHandle OpenForReading(const std::filesystem::path& path) = 0;
  // The file opened for appending ("ab"), made when missing; null when it
  // cannot be: the program's own list files in its data folder.
  virtual FileHandle OpenForAppending(const std::filesystem::path& path) = 0;
  // The PC's local time at that moment; nothing when the system cannot tell.
  virtual std::optional<std::tm> LocalTime(std::int64_t secondsSince1970) = 0;

  // The user's own folder for the program's files, made when missing; empty
  // when it cannot be made.
  virtual std::filesystem::path DataFolder() = 0;

  // Starts the program with the arguments (ASCII), in the background, with
  // no window and without waiting for it; false when it cannot be started
  // (not there, say). The adb server is started this way.
  virtual bool StartProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments) {
    (void)program;
    (void)arguments;
    return false;
  }

  // A line for support (why a file was refused, a dial re-sent, ...). Users
  // never see it unless they switch the diagnostics on. Unlike every other
  // text here it is UTF-8: it names paths and quotes the system, which hold
  // characters GBK lacks.
  virtual void Diagnostic(std::u8string_view line) = 0;
};

class FrontEnd : public PlatformServices {
 public:
  // A task-modal box with the text, the buttons and the title, and no icon.
  // Returns the button pressed (Esc and the close button count as Cancel where
  // there is one, else as OK). The window's events (ticks, the phone link) keep
  // being handled while it is open, so the program may be called back from
  // inside.
  virtual MessageResult ShowMessage(std::string_view text, MessageButtons buttons,
                                    std::string_view title) = 0;
  // Changes the text of the innermost box that ShowMessage has open. False
  // where the platform's box cannot change its text once shown.
  virtual bool ChangeOpenMessage(std::string_view text) = 0;

  // The platform's own save dialog; an empty path when cancelled.
  virtual std::filesystem::path ChooseSaveFile(const SaveFileRequest& request) = 0;

  // The pacing dialog (PacingDialogDesign), modal, opened with these fields.
  // 确定 hands the fields as typed to `accept`: true closes the dialog and
  // gives them back; false (the program has told the user why) keeps it open
  // as it is. Nothing for 取消, Esc or the close button. The window's events
  // keep being handled while it is open, as for ShowMessage.
  using AcceptFields = std::function<bool(std::span<const FieldText> fields)>;
  virtual std::optional<std::vector<FieldText>> AskPacingSettings(
      const std::vector<FieldText>& fields, const AcceptFields& accept) = 0;

  // 手机列表 (PhoneListWindowDesign): opened, or brought to the front when
  // open already. Not modal: the window's events go on as before.
  virtual void OpenPhoneList() {}
  // Its rows, a text per column (GBK); nothing while it is closed.
  virtual void ShowPhoneList(const std::vector<TextList>& /*rows*/) {}

  // The label below the list: the number the batch dials, or what it waits
  // for; empty for neither.
  virtual void SetDialingText(std::string_view text) = 0;

  // 标签3, the phone's state.
  virtual void SetStatusText(std::string_view text) = 0;
  // 编辑框_IP, the PC's address.
  virtual void SetAddressText(std::string_view text) = 0;
  // 时钟1: a positive period (re)starts the ticks, the first one a period
  // later; 0 stops them. Called only when the period changes.
  virtual void SetTimerPeriod(int milliseconds) = 0;

  // Hands the bytes to the connection named by its client address, without
  // waiting. False when there is no such connection or it refused the bytes.
  virtual bool SendToClient(std::string_view client, std::string_view bytes) = 0;

  // The number list grew by `count` rows from `firstRow` on.
  virtual void RowsAppended(int firstRow, int count) = 0;
  // One cell of the number list now holds another text.
  virtual void CellChanged(int row, int column) = 0;
  // Whether any part of the row is in the list's view now.
  virtual bool IsRowVisible(int row) = 0;
  // Scrolls the list as little as needed to show the row. The selection stays:
  // the popup's commands read it.
  virtual void ShowRow(int row) = 0;
  // Scrolls the row into view, makes it the one selected and gives the list
  // the keyboard focus, so that the selection shows (a restored list's place).
  virtual void SelectRow(int row) = 0;

  // Safe to call from any thread: the task runs soon on the event thread,
  // between events (or never, when the program ends first).
  virtual void RunOnEventThread(std::function<void()> task) = 0;

  // Puts the text on the clipboard; the front end adds whatever formats its
  // platform wants (Unicode text converted from GBK, say).
  virtual void SetClipboardText(std::string_view text) = 0;
};

}  // namespace dialer
