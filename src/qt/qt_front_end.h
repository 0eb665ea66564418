// What the program asks of the platform, carried out with Qt: boxes, the
// window's controls, the phone link's sockets, the clipboard, the host's
// addresses, the GBK edge and the support log.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdio>
#include <functional>

#include "core/program/front_end.h"
#include "qt/phone_list_window.h"

class QLabel;
class QLineEdit;
class QTableView;
class QTimer;
class QWidget;

namespace dialer {

class MainWindow;
class MessageBoxes;
class NumberListModel;
class PhoneLinkServer;

// The clipboard format that carries a copied number's GBK bytes unchanged,
// beside the plain text that other programs read.
inline constexpr const char* kGbkTextMimeType = "text/plain;charset=GBK";

// The save dialog: returns the chosen path, or an empty one when cancelled.
// Tests answer it from a script.
using SaveFileDialog =
    std::function<std::filesystem::path(QWidget* parent, const SaveFileRequest& request)>;

// What the front end takes from start-up; empty members mean the real thing.
struct QtFrontEndSeams {
  std::function<TextList()> localAddresses;
  SaveFileDialog saveFileDialog;
  // The data folder; empty: the user's own for the program.
  std::filesystem::path dataFolder;
  // Make the data folder and open a file in it for appending; start-up gives
  // the store's, which keep both the user's alone. Empty: plain ones.
  std::function<bool(const std::filesystem::path& folder)> makeDataFolder;
  std::function<std::FILE*(const std::filesystem::path& file)> openForAppending;
  // The pacing dialog (RunPacingDialog when empty).
  std::function<std::optional<std::vector<FieldText>>(
      QWidget* parent, const std::vector<FieldText>& fields, const FrontEnd::AcceptFields& accept)>
      pacingDialog;
};

class QtFrontEnd final : public FrontEnd {
 public:
  QtFrontEnd(MessageBoxes& boxes, QtFrontEndSeams seams);

  // The window's controls, its list model and its server once they exist.
  // What the program asks of them before then or after they are gone does
  // nothing.
  void Attach(MainWindow& window, NumberListModel& model, PhoneLinkServer& server);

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
  bool IsRowVisible(int row) override;
  void ShowRow(int row) override;
  void SelectRow(int row) override;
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
  MessageBoxes& boxes_;
  QtFrontEndSeams seams_;
  QPointer<QWidget> window_;
  QPointer<QTableView> list_;
  QPointer<QLabel> statusLabel_;
  QPointer<QLabel> dialingLabel_;
  QPointer<QLineEdit> addressEdit_;
  QPointer<QTimer> timer_;
  QPointer<NumberListModel> model_;
  QPointer<PhoneLinkServer> server_;
  PhoneListWindow phoneList_;
  // Lives on the event thread as long as the front end: tasks from other
  // threads are queued to it.
  QObject taskTarget_;
};

}  // namespace dialer
