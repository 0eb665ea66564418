// A front end that records what the program asks of it, for driving the
// program object event by event without any window.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/platform_calls.h"
#include "core/program/front_end.h"

namespace dialer::test {

class FakeFrontEnd : public FrontEnd {
 public:
  struct Box {
    Text text;
    MessageButtons buttons;
    Text title;
  };

  // Runs inside ShowMessage, as events that arrive while a box is open.
  std::function<void()> whileBoxOpen;
  // False: a platform whose boxes cannot change their text.
  bool boxesChangeText = true;
  // Connections that take sends; SendToClient fails for any other.
  std::vector<Text> acceptingClients;
  TextList addresses = {"192.168.1.20"};
  // The button every box returns.
  MessageResult answer = MessageResult::Ok;

  std::vector<Box> boxes;  // every box shown, in order
  TextList openBoxTexts;   // the boxes open now, innermost last
  int mostBoxesOpen = 0;
  std::map<Text, TextList> sentTo;  // bytes each connection took, by client
  int phoneListOpens = 0;
  std::vector<TextList> phoneList;  // 手机列表's rows as last shown
  TextList sent;                    // every send that went through, in order
  Text status;
  Text address;
  int timerPeriod = 0;
  int timerStarts = 0;
  int rowsAppended = 0;
  std::vector<std::pair<int, int>> changedCells;
  // The list's view: rows [firstVisibleRow, firstVisibleRow + visibleRows).
  int firstVisibleRow = 0;
  int visibleRows = 10;
  std::vector<int> shownRows;  // every ShowRow, in order
  std::vector<Text> clipboard;
  std::vector<std::string> diagnostics;
  std::vector<SaveFileRequest> saveRequests;
  std::filesystem::path saveAnswer;  // what the save dialog gives; empty: cancelled
  // Runs inside ChooseSaveFile, as events that arrive while the dialog is open.
  std::function<void()> whileSaveDialogOpen;
  std::filesystem::path dataFolder;
  std::vector<int> selectedRows;  // every SelectRow, in order
  // The name of the call that throws (as a failing platform call would), once.
  std::string throwIn;
  // Runs inside RowsAppended, after the count is added.
  std::function<void()> onRowsAppended;

  // What 确定 hands over each time it is pressed, in turn; nothing: 取消.
  // The dialog stays open while the program's check refuses the fields, and
  // is cancelled when the answers run out.
  std::deque<std::optional<std::vector<FieldText>>> pacingAnswers;
  std::vector<std::vector<FieldText>> pacingDialogs;  // each dialog's opening fields
  Text dialingText;

  std::optional<std::vector<FieldText>> AskPacingSettings(const std::vector<FieldText>& fields,
                                                          const AcceptFields& accept) override {
    Trip("AskPacingSettings");
    pacingDialogs.push_back(fields);
    while (!pacingAnswers.empty()) {
      std::optional<std::vector<FieldText>> given = std::move(pacingAnswers.front());
      pacingAnswers.pop_front();
      if (!given) return std::nullopt;
      if (accept(*given)) return given;
    }
    return std::nullopt;
  }
  void SetDialingText(std::string_view text) override {
    Trip("SetDialingText");
    dialingText = text;
  }

  MessageResult ShowMessage(std::string_view text, MessageButtons buttons,
                            std::string_view title) override {
    Trip("ShowMessage");
    boxes.push_back(Box{Text(text), buttons, Text(title)});
    openBoxTexts.emplace_back(text);
    mostBoxesOpen = std::max(mostBoxesOpen, static_cast<int>(openBoxTexts.size()));
    if (whileBoxOpen) {
      auto events = std::move(whileBoxOpen);
      whileBoxOpen = nullptr;
      events();
    }
    openBoxTexts.pop_back();
    return answer;
  }
  bool ChangeOpenMessage(std::string_view text) override {
    if (!boxesChangeText || openBoxTexts.empty()) return false;
    openBoxTexts.back() = text;
    return true;
  }
  void SetStatusText(std::string_view text) override {
    Trip("SetStatusText");
    status = text;
  }
  void SetAddressText(std::string_view text) override {
    Trip("SetAddressText");
    address = text;
  }
  void SetTimerPeriod(int milliseconds) override {
    Trip("SetTimerPeriod");
    timerPeriod = milliseconds;
    if (milliseconds > 0) ++timerStarts;
  }
  void OpenPhoneList() override { ++phoneListOpens; }
  void ShowPhoneList(const std::vector<TextList>& rows) override { phoneList = rows; }
  bool SendToClient(std::string_view client, std::string_view bytes) override {
    Trip("SendToClient");
    for (const Text& accepting : acceptingClients) {
      if (accepting == client) {
        sentTo[Text(client)].emplace_back(bytes);
        sent.emplace_back(bytes);
        return true;
      }
    }
    return false;
  }
  void RowsAppended(int, int count) override {
    Trip("RowsAppended");
    rowsAppended += count;
    if (onRowsAppended) onRowsAppended();
  }
  void CellChanged(int row, int column) override {
    Trip("CellChanged");
    changedCells.emplace_back(row, column);
  }
  std::filesystem::path ChooseSaveFile(const SaveFileRequest& request) override {
    Trip("ChooseSaveFile");
    saveRequests.push_back(request);
    if (whileSaveDialogOpen) std::exchange(whileSaveDialogOpen, nullptr)();
    return saveAnswer;
  }
  std::filesystem::path DataFolder() override { return dataFolder; }
  // Programs that start (every other one is not there); every start asked, in order.
  std::vector<std::filesystem::path> startablePrograms;
  std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> startsAsked;
  bool StartProgram(const std::filesystem::path& program,
                    const std::vector<std::string>& arguments) override {
    Trip("StartProgram");
    startsAsked.emplace_back(program, arguments);
    return std::find(startablePrograms.begin(), startablePrograms.end(), program) !=
           startablePrograms.end();
  }
  void SelectRow(int row) override {
    ShowRow(row);
    selectedRows.push_back(row);
  }
  bool IsRowVisible(int row) override {
    return row >= firstVisibleRow && row < firstVisibleRow + visibleRows;
  }
  // Scrolls as little as needed, as the real lists do.
  void ShowRow(int row) override {
    shownRows.push_back(row);
    if (row < firstVisibleRow) firstVisibleRow = row;
    if (row >= firstVisibleRow + visibleRows) firstVisibleRow = row - visibleRows + 1;
  }
  void SetClipboardText(std::string_view text) override {
    Trip("SetClipboardText");
    clipboard.emplace_back(text);
  }
  TextList LocalAddresses() override { return addresses; }
  // ASCII only; anything else becomes "?".
  Text Utf16ToGbk(std::u16string_view units) override { return AsciiOnly(units); }
  static Text AsciiOnly(std::u16string_view units) {
    Text text;
    for (char16_t unit : units) text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return text;
  }
  // The pairs of the characters the tests use (header captions among them); U+FFFD for any other.
  std::u16string GbkPairsToUtf16(std::string_view pairs) override {
    return DecodeKnownPairs(pairs);
  }
  static std::u16string DecodeKnownPairs(std::string_view pairs) {
    static const std::map<std::string, char16_t> kKnown = {
        {"\xD0\xF2", u'\u5E8F'}, {"\xBA\xC5", u'\u53F7'}, {"\xB5\xE7", u'\u7535'},
        {"\xBB\xB0", u'\u8BDD'}, {"\xC2\xEB", u'\u7801'}, {"\xD7\xB4", u'\u72B6'},
        {"\xCC\xAC", u'\u6001'}, {"\xB1\xEA", u'\u6807'}, {"\xD7\xA2", u'\u6CE8'},
        {"\xB2\xA6", u'\u62E8'}, {"\xB3\xF6", u'\u51FA'}, {"\xCA\xB1", u'\u65F6'},
        {"\xBC\xE4", u'\u95F4'}, {"\xBD\xD3", u'\u63A5'}, {"\xCD\xA8", u'\u901A'},
        {"\xB9\xD2", u'\u6302'}, {"\xB6\xCF", u'\u65AD'}, {"\xC3\xEB", u'\u79D2'},
        {"\xCA\xFD", u'\u6570'}, {"\xC4\xFA", u'\u60A8'}, {"\xBA\xC3", u'\u597D'},
        {"\xBD\xE1", u'\u7ED3'}, {"\xB9\xFB", u'\u679C'}, {"\xB4\xF2", u'\u6253'},
        {"\xB4\xCE", u'\u6B21'}, {"\xD0\xD5", u'\u59D3'}, {"\xC3\xFB", u'\u540D'},
        {"\xB1\xB8", u'\u5907'}, {"\xCA\xD6", u'\u624B'}, {"\xBB\xFA", u'\u673A'}};
    std::u16string units;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
      const auto found = kKnown.find(std::string(pairs.substr(i, 2)));
      units.push_back(found == kKnown.end() ? u'\uFFFD' : found->second);
    }
    return units;
  }
  // Plain functions: what a worker takes must not reach back into this object.
  WorkerConversions ConversionsForWorkers() override {
    return {[](std::string_view pairs) { return DecodeKnownPairs(pairs); },
            [](std::int64_t seconds) { return test::LocalTime(seconds); },
            [](std::u16string_view units) { return AsciiOnly(units); }};
  }
  FileHandle OpenForReading(const std::filesystem::path& path) override {
    Trip("OpenForReading");
    return test::OpenForReading(path);
  }
  FileHandle OpenForAppending(const std::filesystem::path& path) override {
    return test::OpenForAppending(path);
  }
  std::optional<std::tm> LocalTime(std::int64_t secondsSince1970) override {
    return test::LocalTime(secondsSince1970);
  }
  void Diagnostic(std::u8string_view line) override {
    diagnostics.emplace_back(line.begin(), line.end());
  }

  // Tasks handed over from other threads wait here until the test runs them.
  void RunOnEventThread(std::function<void()> task) override {
    const std::lock_guard lock(tasksMutex_);
    tasks_.push_back(std::move(task));
    tasksPosted_.notify_all();
  }
  // Waits (a bounded while) for a task from another thread and runs it on
  // the test's thread; false when none came.
  bool RunPostedTask(std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(tasksMutex_);
    if (!tasksPosted_.wait_for(lock, limit, [this] { return !tasks_.empty(); })) return false;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    return true;
  }

  // Waits (a bounded while) for a task from another thread, and leaves it
  // there; false when none came.
  bool WaitForPostedTask(std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(tasksMutex_);
    return tasksPosted_.wait_for(lock, limit, [this] { return !tasks_.empty(); });
  }

  // The connection now takes sends / no longer does.
  void Accept(std::string_view client) { acceptingClients.emplace_back(client); }
  void Refuse(std::string_view client) { std::erase(acceptingClients, Text(client)); }

 private:
  void Trip(const char* call) {
    if (throwIn == call) {
      throwIn.clear();
      throw std::runtime_error(std::string(call) + " failed");
    }
  }

  std::mutex tasksMutex_;
  std::condition_variable tasksPosted_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace dialer::test
