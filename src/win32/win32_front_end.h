// What the program asks of the platform, carried out on the Windows API:
// boxes, the window's controls, the phone link, the clipboard, the dialogs,
// the host's addresses, the GBK edge and the support log.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>

#include "core/program/front_end.h"
#include "win32/diagnostics.h"
#include "win32/main_window.h"
#include "win32/message_boxes.h"
#include "win32/phone_list_window.h"
#include "win32/shell_services.h"

namespace dialer::win32 {

// The save dialog: the chosen path, or an empty one when cancelled.
using SaveFileDialog = std::function<std::filesystem::path(const SaveFileRequest&)>;

struct FrontEndSeams {
  // Empty: GetSaveFileNameW.
  SaveFileDialog saveFileDialog;
  // Empty: %LOCALAPPDATA%\batch-dialer.
  std::filesystem::path dataFolder;
  // Empty: the dialog made from the design (RunPacingDialog).
  std::function<std::optional<std::vector<FieldText>>(const std::vector<FieldText>&,
                                                      const FrontEnd::AcceptFields&)>
      pacingDialog;
};

class Win32FrontEnd final : public FrontEnd {
 public:
  // What the program asks of the window before it exists or after it is gone
  // does nothing.
  Win32FrontEnd(MainWindow& window, MessageBoxes& boxes, ShellServices& shell,
                const Diagnostics& diagnostics, FrontEndSeams seams);

  MessageResult ShowMessage(std::string_view text, MessageButtons buttons,
                            std::string_view title) override;
  bool ChangeOpenMessage(std::string_view text) override;
  std::filesystem::path ChooseSaveFile(const SaveFileRequest& request) override;
  std::optional<std::vector<FieldText>> AskPacingSettings(const std::vector<FieldText>& fields,
                                                          const AcceptFields& accept) override;
  void OpenPhoneList() override;
  void ShowPhoneList(const std::vector<TextList>& rows) override;
  void SetDialingText(std::string_view text) override;
  void SetStatusText(std::string_view text) override;
  void SetAddressText(std::string_view text) override;
  void SetTimerPeriod(int milliseconds) override;
  bool SendToClient(std::string_view client, std::string_view bytes) override;
  void RowsAppended(int firstRow, int count) override;
  void CellChanged(int row, int column) override;
  void ShowRow(int row) override;
  void SelectRow(int row) override;
  bool IsRowVisible(int row) override;
  void SetClipboardText(std::string_view text) override;
  TextList LocalAddresses() override;
  Text Utf16ToGbk(std::u16string_view units) override;
  std::u16string GbkPairsToUtf16(std::string_view pairs) override;
  WorkerConversions ConversionsForWorkers() override;
  FileHandle OpenForReading(const std::filesystem::path& path) override;
  FileHandle OpenForAppending(const std::filesystem::path& path) override;
  std::optional<std::tm> LocalTime(std::int64_t secondsSince1970) override;
  void RunOnEventThread(std::function<void()> task) override;
  std::filesystem::path DataFolder() override;
  void Diagnostic(std::u8string_view line) override;
  bool StartProgram(const std::filesystem::path& program,
                    const std::vector<std::string>& arguments) override;

 private:
  std::filesystem::path RunSaveDialog(const SaveFileRequest& request);

  MainWindow& window_;
  MessageBoxes& boxes_;
  ShellServices& shell_;
  const Diagnostics& diagnostics_;
  FrontEndSeams seams_;
  PhoneListWindow phoneList_;
};

}  // namespace dialer::win32
