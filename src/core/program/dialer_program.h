// The program itself: all of its state and one entry point per event. Front
// ends turn their platform's events into these calls and carry out what the
// program asks of them through FrontEnd. Every rule of the program lives
// here or in the parts this object owns.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/adb/adb_link.h"
#include "core/adb/adb_server_start.h"
#include "core/dialing/batch_dialer.h"
#include "core/dialing/outcome_labels.h"
#include "core/dialing/team_dialer.h"
#include "core/export/results_writer.h"
#include "core/import/table_file_reader.h"
#include "core/import/table_read.h"
#include "core/import/text_read.h"
#include "core/journal/session_journal.h"
#include "core/link/phone_status_tracker.h"
#include "core/link/report_stream.h"
#include "core/numbers/repeat_check.h"
#include "core/numbers/row_store.h"
#include "core/numbers/row_times.h"
#include "core/pacing/pacer.h"
#include "core/pacing/pacing_settings.h"
#include "core/pacing/random_source.h"
#include "core/pacing/wall_clock.h"
#include "core/pacing/whole_file_writer.h"
#include "core/program/front_end.h"
#include "core/program/program_event.h"
#include "core/program/window_design.h"
#include "core/text/text.h"
#include "core/work/background_work.h"

namespace dialer {

class DialerProgram {
 public:
  // 时钟1's period while the batch runs.
  static constexpr int kTickPeriodMs = 1000;

  // Seconds since 1970 (UTC), for the rows' call times.
  using Clock = std::function<std::int64_t()>;
  static std::int64_t SystemClock();

  explicit DialerProgram(FrontEnd& frontEnd, Clock clock = SystemClock);
  DialerProgram(const DialerProgram&) = delete;
  DialerProgram& operator=(const DialerProgram&) = delete;

  // The one door for every event: the handler of its kind runs, an
  // exception it throws ends only that handler (a line for support; a failed
  // allocation is the fatal error), and whatever the event recorded reaches
  // the journal as one transaction before anything else is handled, so that
  // a killed program loses at most the event in hand. Events that come while
  // a box of this one is open enter here again, each its own transaction.
  void Handle(const ProgramEvent& event);

  // The program's two list files in the data folder; empty without one.
  std::filesystem::path LabelsFile();
  std::filesystem::path DoNotCallFile();

  // Where 导出结果 writes its files; without one the command does nothing.
  void UseResultsWriter(ResultsWriter& writer) { resultsWriter_ = &writer; }
  // What runs work off the event thread. Without it an export does nothing
  // and a large import's lines are found after the journal has its text.
  void UseBackgroundWork(BackgroundWork& work) { work_ = &work; }
  // The adb link over the front end's connections to the adb server, and
  // where adb is looked for when no server answers. Without it, or without
  // adb, phones connect over TCP only.
  void UseAdbServer(adb::ServerConnections& connections, adb::AdbServerSetup setup);
  // The connections go: the link closes what it has open and goes first.
  void StopUsingAdbServer() { adbLink_.reset(); }
  // An adb phone's call not active after this many seconds is hung up and
  // its row finishes as unanswered; 0: never.
  void SetHangUpAfterSeconds(int seconds);
  const adb::AdbLink* AdbLinkForTests() const { return adbLink_.get(); }
  // Wall time and chance for the pacing of the batch (the pause, the working
  // hours, the day of the daily cap); without them the PC's clock and a
  // random draw of the system's. Set before the window is created.
  void UsePacingSeams(WallClock& clock, RandomSource& random);
  // What writes 设置.ini; without one the file is neither made nor changed.
  void UseFileWriter(WholeFileWriter& writer) { fileWriter_ = &writer; }
  // 设置.ini in the data folder; empty without one.
  std::filesystem::path PacingSettingsFile();
  const PacingSettings& Pacing() const { return settingsFile_.Settings(); }
  DailyCount DialsToday() const { return pacer_->Count(); }
  // What the label below the list shows now.
  const Text& DialingText() const { return dialingText_; }

  // What reads workbooks (from the store); without one a workbook is read
  // as a number file. CSV files are read in the core.
  void UseTableReader(TableFileReader& reader) { tableReader_ = &reader; }
  // An export's file is being written now.
  bool Exporting() const { return exporting_; }
  // A list file is being imported (read on a worker, or its boxes open), or
  // some wait their turn.
  bool Importing() const { return importing_ || !imports_.empty(); }
  // A test seam: how long an import runs before it shows how far it has come,
  // and how often it says so again; the program's own are kImportProgress*.
  void SetImportProgressTimesForTests(std::chrono::milliseconds after,
                                      std::chrono::milliseconds every) {
    progressAfter_ = after;
    progressEvery_ = every;
  }
  // A test seam: from this size on a number file is read on a worker.
  void SetReadOnWorkerBytesForTests(std::uintmax_t bytes) { readOnWorkerBytes_ = bytes; }
  static constexpr std::uintmax_t kReadOnWorkerBytes = 1 << 20;
  // A test seam: the rows the check after an import takes between events.
  void SetRepeatCheckSliceForTests(int rows) { repeatCheckSlice_ = rows; }
  // About 30 ms of the check; a list this long or shorter is checked at once.
  static constexpr int kRepeatCheckSlice = 1 << 18;
  static constexpr std::chrono::milliseconds kImportProgressAfter{500};
  static constexpr std::chrono::milliseconds kImportProgressEvery{100};

  // What the front ends show and the tests look at.
  const RowStore& Rows() const { return rows_; }
  const RowTimes& Times() const { return times_; }
  const OutcomeLabels& Labels() const { return labels_; }
  // The label of the 重拨 pass under way; empty for none.
  const Text& Pass() const { return teamMode_ ? team_.Pass() : dialer_.Pass(); }
  const Text& StatusText() const { return tracker_.Label(); }
  const Text& PhoneClient() const { return phoneClient_; }
  const Text& StatusBefore() const { return tracker_.StatusBefore(); }
  const Text& StatusAfter() const { return tracker_.StatusAfter(); }
  bool BatchStarted() const { return dialer_.BatchStarted(); }
  std::int32_t RowCursor() const { return dialer_.RowCursor(); }
  long long CallEnds() const { return tracker_.CallEnds(); }
  int TimerPeriod() const { return timerPeriod_; }
  // A test seam: the batch ticks at this period instead of kTickPeriodMs, so
  // that a test of "nothing happens for a few ticks" waits milliseconds. Set
  // before the batch starts; the program itself never calls it.
  void SetTickPeriodForTests(int milliseconds) { tickPeriod_ = milliseconds; }
  void SeedPacingForTests(std::uint64_t seed) { systemRandom_.Seed(seed); }
  // The file the open dialog gave last (empty before), which it starts at.
  const std::filesystem::path& LastChosenFile() const { return lastChosenFile_; }
  // The folder of the file imported last, through the dialog or a drop.
  const std::filesystem::path& ImportFolder() const { return importFolder_; }
  // Connections open now, oldest first.
  std::vector<Text> OpenConnections() const;

  // Several phones dial the list at once (多部手机同时拨号), each claiming
  // its next row; off, the newest connection takes the dials. A change of the
  // setting takes effect at the next 开始 with no call of the batch up.
  bool TeamMode() const { return teamMode_; }
  const TeamDialer& Team() const { return team_; }
  // One phone of the team as the phones' view shows it.
  struct PhoneView {
    Text phone;  // address without port, or adb serial
    bool connected = false;
    Text state;    // its latest report's label
    int row = -1;  // the row it dials, -1 for none
    int dialsToday = 0;
    Text waiting;  // what it waits for, as the label below the list says it
  };
  std::vector<PhoneView> Phones() const;
  // 手机列表's rows: phone, state, the row it dials, dials today, what it
  // waits for (GBK). Without a team, the phone that takes the dials.
  std::vector<TextList> PhoneListRows() const;
  // A phone that has not reported anything this long after a dial is not
  // taken for a phone: its row goes back.
  static constexpr std::int64_t kSilentPhoneMs = 15000;

 private:
  // The handlers behind the door, one per event kind.
  void Dispatch(const ProgramEvent& event);
  // The window exists (still hidden): 编辑框_IP gets the first address, and
  // the outcome labels are read from 标注.txt (made with the defaults when
  // missing).
  void OnWindowCreated();

  // The phone link. A client address ("a.b.c.d:port") names a connection
  // from its ClientEntered to its ClientLeft.
  void OnClientEntered(std::string_view client);
  void OnDataArrived(std::string_view client, std::string_view bytes);
  void OnClientLeft(std::string_view client);

  // One tick of 时钟1.
  void OnTick();

  // 按钮1 with the text typed into 编辑框_号码.
  void OnTestDialClicked(std::string_view typedNumber);
  // 按钮2.
  void OnAddressListClicked();
  // 按钮4 and 按钮5.
  void OnStartClicked();
  void OnStopClicked();

  // A file chosen in the open dialog: imported, and offered by the dialog
  // the next time.
  void OnNumberFileChosen(const std::filesystem::path& path);
  // Files dropped at once: each is imported in the order given.
  void OnFilesDropped(const std::vector<std::filesystem::path>& paths);

  // A command of the list's popup menu, with the row it acts on (-1: none).
  // Mark and Copy act on the row selected when they run.
  void OnMenuCommand(MenuCommand command, int row);
  void OnMarkChosen(int selectedRow);
  void OnCopyChosen(int selectedRow);
  // 从此号码开始拨号 on a row (-1: none): the batch goes on from that row.
  void OnStartHereChosen(int row);
  void OnExportChosen();
  // 拨号设置...: the pacing dialog; 确定 writes 设置.ini and paces the batch
  // from the next call end.
  void OnPacingSettingsChosen();
  // 重拨此标注的号码 on a row: a second pass over the rows of its label.
  void OnRedialLabelChosen(int row);
  // 加入免打扰 on a row: its number into 免打扰.txt and 免打扰 into every row
  // holding it.
  void OnDoNotCallChosen(int row);
  // A key typed on the list (see LabelOfListKey): the selected row's 标注
  // gets that outcome label, or is cleared for 0.
  void OnListKey(char key, int selectedRow);

  // The phone link listens: this copy is the one running, so it offers an
  // earlier session's unfinished list and keeps a journal of its own. A copy
  // that cannot listen never calls it.
  void OnListenSucceeded(JournalStore& journals);
  // The phone link cannot listen on the port (another copy has it, say), for
  // the reason the system gave. The window stays usable without phones.
  void OnListenFailed(std::uint16_t port, std::string_view reason);

  // The adb link's socket events and tick, and what it tells of its phones.
  void OnAdbConnected(std::uint64_t id);
  void OnAdbBytes(std::uint64_t id, std::string_view bytes);
  void OnAdbClosed(std::uint64_t id);
  void OnAdbTick(std::int64_t now);
  void TakeAdbEvents();
  void OnAdbEvent(const adb::LinkEvent& event);
  void StartAdbServer();
  // A call of the batch's latest dial that the adb phone saw end unanswered.
  void OnAdbCallOver(std::string_view serial);
  // The dial never became a call on that phone: it goes back to the batch.
  void OnAdbDialLost(std::string_view serial, std::string_view why);
  // The dial went out but its call never went off-hook: sent once more, and
  // passed over the second time.
  void OnAdbDialNotTaken(std::string_view serial);
  bool IsAdbPhone(std::string_view client) const;
  // The phone cannot be given this number at all (an adb phone and a number
  // without a digit to put in its tel: URI).
  bool PhoneCannotDial(std::string_view client, std::string_view number) const;
  // Such a number's row, refused as the batch reached it: 号码有误.
  void PassOverUndialable(int row, std::string_view client);

  // Several phones on one list: each phone's own connection, reports,
  // pacing and claim (dialer_program_team.cpp).
  struct TeamPhone {
    Text id;
    Text client;  // its connection now; empty while it has none
    // The connection its row's dial went out on: what that connection and
    // any newer one of the phone report is about that dial.
    Text dialClient;
    PhoneStatusTracker tracker;
    std::unique_ptr<Pacer> pacer;
    int row = -1;  // the row it holds
    long long callEndsAtDial = 0;
    bool offHook = false;  // its call was seen dialling or in call
    bool reported = true;  // it reported anything since its dial
    bool silent = false;   // no dial until it reports something
    bool capped = false;   // at its daily cap at its last turn
    std::int64_t dialledAtMs = 0;
    DailyCount recordedCount;
  };
  Text PhoneIdOf(std::string_view client) const;
  TeamPhone* TeamPhoneOf(std::string_view client);
  TeamPhone& TeamPhoneWithId(std::string_view id);
  void TeamClientEntered(std::string_view client);
  void TeamClientLeft(std::string_view client);
  void TeamReports(std::string_view client, const std::vector<StatusCode>& codes);
  void TeamTick();
  // One idle phone's turn at a tick: false when the list has nothing left.
  bool TeamTurn(TeamPhone& phone);
  bool TeamSend(const TeamPhone& phone, std::string_view number);
  // The phone's call ended: its row is done and its pause drawn.
  void FinishTeamRow(TeamPhone& phone);
  // The phone lets go of its row: back to the list, or 中断 after its call
  // was seen up.
  void ReleaseTeamRow(TeamPhone& phone, std::string_view why);
  void RecordPhoneCount(TeamPhone& phone);
  void TeamStartHere(int row);
  void TeamRedial(int row);
  Text TeamDialingText() const;
  // The setting's mode from the next 开始, when no call of the batch is up.
  void SwitchMode();
  void ForEachPacer(const std::function<void(Pacer&)>& action);
  // 手机列表 shows what changed since it was last told.
  void RefreshPhoneList();

  // The exit step of a normal end.
  void OnExit();
  void OnExportWritten(const ExportOutcome& outcome);

  struct Connection {
    Text client;
    ReportStream reports;
  };

  // The batch's latest dial and whether the connection that took it has
  // reported anything since.
  struct LatestDial {
    Text client;
    bool answered = true;
  };

  // The box that tells of the phone connecting or leaving: one at a time,
  // always telling the latest state.
  struct LinkBox {
    bool open = false;
    Text shown;
    Text latest;
  };

  // The number list as the batch and the menu write it: every change is
  // reported to the front end.
  class ListWithNotices final : public NumberList {
   public:
    ListWithNotices(RowStore& rows, FrontEnd& frontEnd, SessionJournal*& journal)
        : rows_(rows), frontEnd_(frontEnd), journal_(journal) {}
    int AppendRow() override;
    void SetCellText(int row, int column, std::string_view text) override;
    Text CellText(int row, int column) const override { return rows_.CellText(row, column); }
    int RowCount() const override { return rows_.RowCount(); }

   private:
    RowStore& rows_;
    FrontEnd& frontEnd_;
    SessionJournal*& journal_;
  };

  // An earlier session's list as it would be picked up again.
  struct EarlierList {
    int done = 0;
    int nextRow = 0;  // the row the next start dials; past the end for none
    bool finished = true;
    Text pass;  // the 重拨 pass it was in
  };

  // Files to import, one after the other in the order given; a file that
  // comes while another is read, or while its boxes are open, waits its turn.
  void QueueImports(const std::vector<std::filesystem::path>& paths);
  void ImportQueued();
  void ImportTextFile(const std::filesystem::path& path);
  // The reader of a table file, or none for a number file.
  TableFileReader* TableReaderFor(const std::filesystem::path& path);
  // A table read on a worker; its rows are taken on the event thread.
  void StartTableRead(const std::filesystem::path& path, TableFileReader& reader);
  void OnTableReadDone(TableRead& read);
  // A large number file read on a worker; the journal records its text and
  // its rows join the list on the event thread.
  void StartTextRead(const std::filesystem::path& path);
  void OnTextReadDone(TextRead& read);
  void OnImportProgressDue(std::uint64_t import);
  void PostImportProgress(std::chrono::milliseconds delay);
  // The rows read into the list, or the box that says why none were.
  void TakeTable(const std::filesystem::path& path, TableRead& read);
  // The files dropped at once are done: one check of their rows. True while
  // the check goes on between events; the queue waits for it.
  bool EndImportGroup();
  // After an import: rows on the do-not-call list get 免打扰, and the user
  // is asked about numbers the list already held. A long list is checked a
  // slice at a time, each after the events that came meanwhile; true while
  // that goes on.
  bool CheckImported(int firstRow);
  bool ContinueCheck();
  void PostCheckSlice();
  void OnRepeatCheckDue();
  void EndCheck(const RepeatCheck& check);
  void LoadLabels();
  // 设置.ini read into the pacing, made with the defaults when missing.
  void LoadPacingSettings();
  void WritePacingSettings();
  // The dial kind the batch owes next.
  DialKind OwedDialKind() const { return resendOwed_ ? DialKind::Resent : DialKind::Next; }
  // Whether the batch has a row left to dial from its place.
  bool RowLeftToDial() const;
  // The daily cap stops the batch as 停止 does, and a box says so.
  void StopForCap(int dialsToday);
  // The label below the list, told to the front end when it changed.
  void ShowDialingText();
  // The day's count into the journal when it changed.
  void RecordDailyCount();
  // Phones' counts from earlier journals into this session's.
  void RecordEarlierPhoneCounts();
  // A count from an earlier session's journal, when it is later than ours.
  void TakeEarlierCount(const std::optional<DailyCount>& count);
  // Appends the text's rows once the journal has it; returns the rows added.
  int RecordedWhileAppended(int first, NumberText text);
  // A text read on a worker, recorded, then appended.
  int AppendRecorded(int first, TextRead read);
  // The rows a text file gave shown, or a line that says it gave none.
  void TextImported(const std::filesystem::path& path, int first, int added);
  // From readOnWorkerBytes_ on a number file is read on a worker.
  bool LargeFile(const std::filesystem::path& path) const;
  void ShowLinkBox(std::string_view text);
  // Every box goes through here: the event's records reach the journal
  // before the box runs other events.
  MessageResult ShowBox(std::string_view text, MessageButtons buttons, std::string_view title);
  // A GBK text as the support log takes it.
  std::u8string Utf8Of(std::string_view gbk);
  void SetTimerPeriod(int milliseconds);
  bool SendDial(std::string_view number);
  // Codes a phone reported, from a TCP read or the adb link.
  void ApplyReports(std::string_view client, const std::vector<StatusCode>& codes,
                    long long callEndsBefore);
  Connection* Find(std::string_view client);
  // The rows' times and the batch's place after an event that may move them.
  void NoteDial(int row);
  void NoteReports(const std::vector<StatusCode>& codes, long long callEndsBefore);
  void RecordPlace();
  // The journal's contents into the rows and times; false with the reason
  // when they do not add up.
  bool LoadEarlier(JournalContents& contents, std::string& why);
  EarlierList SummariseEarlier(const BatchPlace& place) const;
  Text EarlierListText(const EarlierList& list) const;
  void ForgetEarlier();

  FrontEnd& frontEnd_;
  Clock clock_;
  NoSessionJournal noJournal_;
  SessionJournal* journal_ = &noJournal_;
  Text phoneClient_;
  std::vector<Connection> connections_;
  PhoneStatusTracker tracker_;
  RowStore rows_;
  ListWithNotices list_{rows_, frontEnd_, journal_};
  RowTimes times_;
  BatchDialer dialer_;
  OutcomeLabels labels_;
  // A list picked up again counts as started before its first dial here.
  bool restoredStarted_ = false;
  BatchPlace recordedPlace_;
  LatestDial latestDial_;
  LinkBox linkBox_;
  int timerPeriod_ = 0;
  int tickPeriod_ = kTickPeriodMs;
  std::filesystem::path lastChosenFile_;
  std::filesystem::path importFolder_;
  // Where the list last showed the batch's place: the row dialled last, or a
  // row chosen to start from. The first dial shows its row while the list's
  // top is in view.
  int followRow_ = 0;
  ResultsWriter* resultsWriter_ = nullptr;
  BackgroundWork* work_ = nullptr;
  TableFileReader* tableReader_ = nullptr;
  std::unique_ptr<TableFileReader> csvReader_;
  bool exporting_ = false;
  struct QueuedImport {
    std::filesystem::path path;
    bool endsGroup = false;  // the last of the files dropped or chosen at once
  };
  std::deque<QueuedImport> imports_;
  bool importing_ = false;
  QueuedImport currentImport_;
  // The first row of the files dropped at once that are being imported; -1
  // between them.
  int groupFirst_ = -1;
  std::uint64_t importNumber_ = 0;
  std::shared_ptr<ImportProgress> importProgress_;
  Text importProgressText_;
  std::chrono::milliseconds progressAfter_ = kImportProgressAfter;
  std::uintmax_t readOnWorkerBytes_ = kReadOnWorkerBytes;
  std::chrono::milliseconds progressEvery_ = kImportProgressEvery;
  std::unique_ptr<RepeatCheck> repeatCheck_;
  int repeatCheckSlice_ = kRepeatCheckSlice;

  std::unique_ptr<adb::AdbLink> adbLink_;
  adb::AdbServerSetup adbSetup_;
  bool adbStartTried_ = false;
  int hangUpAfterSeconds_ = 0;
  // The link's events not handled yet: a box one of them opens lets later
  // ones in, and they must still come in the order the link told them.
  std::deque<adb::LinkEvent> adbEvents_;
  // The row whose dial an adb phone took without a call once already; -1:
  // none since its last call went off-hook.
  int adbNotTakenRow_ = -1;
  // Serials of the adb phones connected now.
  std::vector<Text> adbPhones_;
  // Pacing: one pacer for the one phone the batch dials through.
  SystemWallClock systemWallClock_;
  SystemRandomSource systemRandom_;
  SettingsFile settingsFile_;
  std::unique_ptr<Pacer> pacer_;
  WholeFileWriter* fileWriter_ = nullptr;
  // The dial owed is one sent before to a connection that closed unanswered.
  bool resendOwed_ = false;
  DailyCount recordedCount_;
  Text dialingText_;
  WallClock* wallClock_ = &systemWallClock_;
  RandomSource* random_ = &systemRandom_;

  bool teamMode_ = false;
  TeamDialer team_;
  std::vector<std::unique_ptr<TeamPhone>> phones_;
  bool teamStarted_ = false;
  // The row a phone of the team dialled last: the label below the list names it.
  int latestTeamRow_ = -1;
  // Phones' counts from an earlier session's journal, taken when they connect.
  std::vector<std::pair<Text, DailyCount>> earlierPhoneCounts_;
  // Rows an adb phone of the team took once without going off-hook.
  std::set<int> teamNotTaken_;
  bool phoneListOpened_ = false;
  std::vector<TextList> phoneListShown_;
};

// What the label below the list says while the batch dials a row:
// 正在拨打：王五 13800138000 (GBK); the number alone for a row without a name.
Text DialingLabelText(const NumberList& list, int row);

}  // namespace dialer
