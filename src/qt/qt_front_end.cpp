/*
 * Carries out the program's platform requests with Qt. Boxes go to MessageBoxes, dialogs to the
 * seam functions or the real ones, widget calls to the controls taken in Attach, and sends to the
 * PhoneLinkServer, with text crossing the GBK edge through gbk_codec. Controls are held by
 * QPointer, so calls that check them do nothing before Attach or once a control is destroyed.
 * Tasks from other threads reach the event thread by being queued onto taskTarget_.
 */
#include "qt/qt_front_end.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "qt/adb_connections.h"
#include "qt/diagnostics.h"
#include "qt/gbk_codec.h"
#include "qt/local_addresses.h"
#include "qt/main_window.h"
#include "qt/message_boxes.h"
#include "qt/number_list_model.h"
#include "qt/pacing_dialog.h"
#include "qt/phone_link_server.h"
#include "qt/save_file_dialog.h"

namespace dialer {
namespace {

// A decoder of its own per call: an export's worker decodes too.
std::u16string DecodeGbkPairs(std::string_view pairs) { return dialer::GbkPairsToUtf16(pairs); }

// localtime_r fills a local std::tm rather than a shared buffer, so workers and the event thread
// can convert at once; a time it cannot convert gives nullopt.
std::optional<std::tm> LocalTimeAt(std::int64_t secondsSince1970) {
  const auto when = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return std::nullopt;
  return local;
}

}  // namespace

QtFrontEnd::QtFrontEnd(MessageBoxes& boxes, QtFrontEndSeams seams)
    : boxes_(boxes), seams_(std::move(seams)) {}

void QtFrontEnd::Attach(MainWindow& window, NumberListModel& model, PhoneLinkServer& server) {
  window_ = &window;
  list_ = window.numberList;
  statusLabel_ = window.statusLabel;
  // dialingLabel_ stays null if that role's control is not a QLabel, and SetDialingText then does
  // nothing.
  dialingLabel_ = qobject_cast<QLabel*>(window.Control(ControlRole::DialingLabel));
  addressEdit_ = window.addressEdit;
  timer_ = window.timer;
  model_ = &model;
  server_ = &server;
}

MessageResult QtFrontEnd::ShowMessage(std::string_view text, MessageButtons buttons,
                                      std::string_view title) {
  return boxes_.Show(text, buttons, title);
}

bool QtFrontEnd::ChangeOpenMessage(std::string_view text) { return boxes_.ChangeInnermost(text); }

void QtFrontEnd::OpenPhoneList() { phoneList_.Open(window_); }

void QtFrontEnd::ShowPhoneList(const std::vector<TextList>& rows) { phoneList_.Show(rows); }

std::optional<std::vector<FieldText>> QtFrontEnd::AskPacingSettings(
    const std::vector<FieldText>& fields, const AcceptFields& accept) {
  if (seams_.pacingDialog) return seams_.pacingDialog(window_, fields, accept);
  return RunPacingDialog(window_, fields, accept);
}

void QtFrontEnd::SetDialingText(std::string_view text) {
  if (dialingLabel_) dialingLabel_->setText(GbkToQString(text));
}

void QtFrontEnd::SetStatusText(std::string_view text) {
  if (statusLabel_) statusLabel_->setText(GbkToQString(text));
}

void QtFrontEnd::SetAddressText(std::string_view text) {
  if (addressEdit_) addressEdit_->setText(GbkToQString(text));
}

void QtFrontEnd::SetTimerPeriod(int milliseconds) {
  if (!timer_) return;
  // Zero or less stops the timer; otherwise start restarts it, so 500 gives a 500 ms tick counted
  // from now.
  if (milliseconds <= 0)
    timer_->stop();
  else
    timer_->start(milliseconds);
}

bool QtFrontEnd::SendToClient(std::string_view client, std::string_view bytes) {
  return server_ && server_->SendToClient(client, bytes);
}

void QtFrontEnd::RowsAppended(int, int) {
  if (model_) model_->RowsAppended();
}

void QtFrontEnd::CellChanged(int row, int column) {
  if (model_) model_->CellChanged(row, column);
}

void QtFrontEnd::SelectRow(int row) {
  // Rows out of range, -1 included, are ignored; a valid row is scrolled into view, made the
  // current and only selected row, and the list takes focus.
  if (!list_ || row < 0 || row >= list_->model()->rowCount()) return;
  const QModelIndex index = list_->model()->index(row, 0);
  list_->scrollTo(index, QAbstractItemView::EnsureVisible);
  list_->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  list_->setFocus(Qt::OtherFocusReason);
}

std::filesystem::path QtFrontEnd::ChooseSaveFile(const SaveFileRequest& request) {
  if (seams_.saveFileDialog) return seams_.saveFileDialog(window_, request);
  return RunSaveFileDialog(window_, request);
}

std::filesystem::path QtFrontEnd::DataFolder() {
  // A folder given in the seams is used as it is; otherwise the platform's per-user application
  // data location, and an empty location gives an empty path. An empty result also reports a
  // folder that could not be made or is not a directory.
  std::filesystem::path folder = seams_.dataFolder;
  if (folder.empty()) {
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (own.isEmpty()) return {};
    folder = NativePath(own);
  }
  if (seams_.makeDataFolder)
    return seams_.makeDataFolder(folder) ? folder : std::filesystem::path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) return {};
  return folder;
}

bool QtFrontEnd::IsRowVisible(int row) {
  if (!list_ || !model_) return false;
  // A row outside the model gives an invalid rect and so false; otherwise the row counts when any
  // part of it lies within the viewport's height.
  const QRect rect = list_->visualRect(model_->index(row, 0));
  // Only the rows count: a list scrolled sideways still shows them.
  return rect.isValid() && rect.bottom() >= 0 && rect.top() < list_->viewport()->height();
}

void QtFrontEnd::ShowRow(int row) {
  if (!list_ || !model_) return;
  const QModelIndex index = model_->index(row, 0);
  if (index.isValid()) list_->scrollTo(index);
}

void QtFrontEnd::SetClipboardText(std::string_view text) {
  // Two formats go on the clipboard: Unicode text decoded from GBK for other programs, and the raw
  // GBK bytes under kGbkTextMimeType. The clipboard takes ownership of mime.
  auto* mime = new QMimeData;
  mime->setText(GbkToQString(text));
  mime->setData(QString::fromLatin1(kGbkTextMimeType),
                QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  QGuiApplication::clipboard()->setMimeData(mime);
}

TextList QtFrontEnd::LocalAddresses() {
  return seams_.localAddresses ? seams_.localAddresses() : LocalAddressList();
}

Text QtFrontEnd::Utf16ToGbk(std::u16string_view units) { return dialer::Utf16ToGbk(units); }

std::u16string QtFrontEnd::GbkPairsToUtf16(std::string_view pairs) { return DecodeGbkPairs(pairs); }

WorkerConversions QtFrontEnd::ConversionsForWorkers() {
  // None of the three captures the front end; each works only from its arguments.
  return {DecodeGbkPairs, LocalTimeAt,
          [](std::u16string_view units) { return dialer::Utf16ToGbk(units); }};
}

FileHandle QtFrontEnd::OpenForReading(const std::filesystem::path& path) {
  return FileHandle(std::fopen(path.c_str(), "rb"));
}

FileHandle QtFrontEnd::OpenForAppending(const std::filesystem::path& path) {
  if (seams_.openForAppending) return FileHandle(seams_.openForAppending(path));
  return FileHandle(std::fopen(path.c_str(), "ab"));
}

std::optional<std::tm> QtFrontEnd::LocalTime(std::int64_t secondsSince1970) {
  return LocalTimeAt(secondsSince1970);
}

void QtFrontEnd::RunOnEventThread(std::function<void()> task) {
  // Queued onto an object on the event thread, the task runs from that thread's event loop later,
  // whichever thread calls this.
  QMetaObject::invokeMethod(&taskTarget_, std::move(task), Qt::QueuedConnection);
}

bool QtFrontEnd::StartProgram(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments) {
  return StartDetachedProgram(program, arguments);
}

void QtFrontEnd::Diagnostic(std::u8string_view line) {
  WriteDiagnostic(std::string_view(reinterpret_cast<const char*>(line.data()), line.size()));
}

}  // namespace dialer
