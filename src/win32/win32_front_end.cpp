/*
 * Carries out the program's front end on Win32, handing each request to the main window, its
 * message boxes, the shell services, the phone list window or the link server that the window
 * holds. Seams given at construction replace the save dialog, the pacing dialog and the data
 * folder; every other request reaches the real system. GBK decoding and local time are free
 * functions, so ConversionsForWorkers can give them to other threads without this object. The row
 * calls first check that the window has its list, and some also check that it exists, doing
 * nothing otherwise.
 */
#include "win32/win32_front_end.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

#include "win32/adb_connections.h"
#include "win32/clipboard.h"
#include "win32/gbk_codec.h"
#include "win32/local_addresses.h"
#include "win32/pacing_dialog.h"

namespace dialer::win32 {
namespace {

std::u16string DecodeGbkPairs(std::string_view pairs) { return GbkPairsToUnits(pairs); }

std::optional<std::tm> LocalTimeAt(std::int64_t secondsSince1970) {
  const auto when = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  // A time that localtime_s rejects gives nothing rather than a zeroed tm.
  if (localtime_s(&local, &when) != 0) return std::nullopt;
  return local;
}

// Widens each char on its own, so only ASCII text comes out right; it is used for file extensions.
std::wstring Ascii(std::string_view text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

Win32FrontEnd::Win32FrontEnd(MainWindow& window, MessageBoxes& boxes, ShellServices& shell,
                             const Diagnostics& diagnostics, FrontEndSeams seams)
    : window_(window),
      boxes_(boxes),
      shell_(shell),
      diagnostics_(diagnostics),
      seams_(std::move(seams)) {}

MessageResult Win32FrontEnd::ShowMessage(std::string_view text, MessageButtons buttons,
                                         std::string_view title) {
  const MessageResult pressed = boxes_.Show(text, buttons, title);
  // A box without an owner hands the activation to no one when it closes
  // (so under wine); the window takes it back unless another program has it.
  if (window_.Exists() && boxes_.OpenCount() == 0 && GetForegroundWindow() == nullptr)
    SetForegroundWindow(window_.Handle());
  return pressed;
}

bool Win32FrontEnd::ChangeOpenMessage(std::string_view text) {
  return boxes_.ChangeInnermost(text);
}

std::filesystem::path Win32FrontEnd::ChooseSaveFile(const SaveFileRequest& request) {
  return seams_.saveFileDialog ? seams_.saveFileDialog(request) : RunSaveDialog(request);
}

std::filesystem::path Win32FrontEnd::RunSaveDialog(const SaveFileRequest& request) {
  const std::wstring filters = DialogFilterText(request.filters);
  const std::wstring defaultExtension =
      request.filters.empty() ? std::wstring() : Ascii(DefaultExtension(request.filters.front()));
  const std::wstring folder = request.startFolder.wstring();
  // Room for long paths; the dialog starts with the suggested name.
  std::wstring file(32768, L'\0');
  const std::wstring suggested = request.suggestedName.wstring();
  file.replace(0, suggested.size(), suggested);

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_.Handle();
  dialog.lpstrFilter = request.filters.empty() ? nullptr : filters.c_str();
  // The filter index counts from 1, so 1 starts the dialog on the first filter.
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
  // OFN_NOCHANGEDIR keeps the process's current folder from following the dialog, and
  // OFN_OVERWRITEPROMPT asks before an existing file is replaced.
  dialog.Flags =
      OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
  if (!shell_.ShowSaveDialog(dialog)) return {};
  // The dialog writes a NUL-terminated path into the buffer, so c_str cuts it at the first NUL
  // instead of taking all 32768 chars.
  std::filesystem::path chosen(file.c_str());
  // The system adds lpstrDefExt, the first filter's; another chosen filter's
  // extension is ours to add.
  const std::size_t index = dialog.nFilterIndex > 0 ? dialog.nFilterIndex - 1 : 0;
  // E.g. the user picks the second filter: nFilterIndex is 2, index is 1, and WithDefaultExtension
  // applies that filter's extension. An index of 0 is treated as the first filter.
  if (index < request.filters.size()) chosen = WithDefaultExtension(chosen, request.filters[index]);
  return chosen;
}

std::u16string Win32FrontEnd::GbkPairsToUtf16(std::string_view pairs) {
  return DecodeGbkPairs(pairs);
}

WorkerConversions Win32FrontEnd::ConversionsForWorkers() {
  // Two free functions and a lambda that captures nothing, so workers can call them without
  // touching this object.
  return {DecodeGbkPairs, LocalTimeAt,
          [](std::u16string_view units) { return win32::Utf16ToGbk(units); }};
}

FileHandle Win32FrontEnd::OpenForReading(const std::filesystem::path& path) {
  // Binary mode, so the bytes pass through unchanged; a failed open gives FileHandle a null
  // pointer.
  return FileHandle(_wfopen(path.c_str(), L"rb"));
}

FileHandle Win32FrontEnd::OpenForAppending(const std::filesystem::path& path) {
  return FileHandle(_wfopen(path.c_str(), L"ab"));
}

std::optional<std::tm> Win32FrontEnd::LocalTime(std::int64_t secondsSince1970) {
  return LocalTimeAt(secondsSince1970);
}

void Win32FrontEnd::RunOnEventThread(std::function<void()> task) {
  window_.PostTask(std::move(task));
}

void Win32FrontEnd::OpenPhoneList() {
  phoneList_.Open(window_.Exists() ? window_.Handle() : nullptr);
}

void Win32FrontEnd::ShowPhoneList(const std::vector<TextList>& rows) { phoneList_.Show(rows); }

std::optional<std::vector<FieldText>> Win32FrontEnd::AskPacingSettings(
    const std::vector<FieldText>& fields, const AcceptFields& accept) {
  // When a seam is set it takes the call even without a window. Otherwise a missing window counts
  // as a cancel.
  if (seams_.pacingDialog) return seams_.pacingDialog(fields, accept);
  if (!window_.Exists()) return std::nullopt;
  return RunPacingDialog(window_.Handle(), GetModuleHandleW(nullptr), fields, accept);
}

void Win32FrontEnd::SetDialingText(std::string_view text) {
  window_.SetControlText(ControlRole::DialingLabel, text);
}

void Win32FrontEnd::SetStatusText(std::string_view text) {
  window_.SetControlText(ControlRole::StatusLabel, text);
}

void Win32FrontEnd::SetAddressText(std::string_view text) {
  window_.SetControlText(ControlRole::AddressEdit, text);
}

void Win32FrontEnd::SetTimerPeriod(int milliseconds) { window_.SetTickPeriod(milliseconds); }

bool Win32FrontEnd::SendToClient(std::string_view client, std::string_view bytes) {
  PhoneLinkServer* server = window_.Server();
  // A null server makes the send fail just as a refused one does.
  return server != nullptr && server->Send(client, bytes);
}

void Win32FrontEnd::RowsAppended(int firstRow, int count) {
  // The count becomes the end of the appended block; e.g. 3 rows appended from row 10 make 13.
  if (NumberListView* list = window_.List()) list->SetRowCount(firstRow + count);
}

void Win32FrontEnd::CellChanged(int row, int) {
  // The column is ignored and the whole row is redrawn.
  if (NumberListView* list = window_.List()) list->RedrawRow(row);
}

void Win32FrontEnd::ShowRow(int row) {
  if (NumberListView* list = window_.List(); list != nullptr && window_.Exists())
    list->ShowRow(row);
}

void Win32FrontEnd::SelectRow(int row) {
  if (NumberListView* list = window_.List(); list != nullptr && window_.Exists())
    list->SelectRow(row);
}

bool Win32FrontEnd::IsRowVisible(int row) {
  NumberListView* list = window_.List();
  return list != nullptr && window_.Exists() && list->IsRowVisible(row);
}

void Win32FrontEnd::SetClipboardText(std::string_view text) {
  PutTextOnClipboard(window_.Handle(), text);
}

TextList Win32FrontEnd::LocalAddresses() { return LookUpLocalAddresses(); }

Text Win32FrontEnd::Utf16ToGbk(std::u16string_view units) { return win32::Utf16ToGbk(units); }

std::filesystem::path Win32FrontEnd::DataFolder() {
  std::filesystem::path folder = seams_.dataFolder;
  if (folder.empty()) {
    // 32768 covers the largest environment value. A return of 0 (unset or failed), or one not
    // below the buffer size (the value did not fit), gives an empty path.
    std::wstring local(32768, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(L"LOCALAPPDATA", local.data(), static_cast<DWORD>(local.size()));
    if (length == 0 || length >= local.size()) return {};
    local.resize(length);
    folder = std::filesystem::path(local) / L"batch-dialer";
  }
  std::error_code error;
  // is_directory confirms that a folder stands at the path after creation; any error, or a path
  // that is not a folder, gives an empty path.
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) return {};
  return folder;
}

bool Win32FrontEnd::StartProgram(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments) {
  return StartDetachedProgram(program, arguments);
}

void Win32FrontEnd::Diagnostic(std::u8string_view line) {
  // The UTF-8 bytes are passed on unchanged as char data.
  diagnostics_.Write(std::string_view(reinterpret_cast<const char*>(line.data()), line.size()));
}

}  // namespace dialer::win32
