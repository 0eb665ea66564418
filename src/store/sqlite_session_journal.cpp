#include <sqlite3.h>

#include <string>

#include "store/journal_files.h"
#include "store/journal_schema.h"
#include "store/sqlite_journal.h"

namespace dialer {
namespace {

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
    return nullptr;
  return statement;
}

// SQLite's own checkpoint size, in pages of the log.
constexpr int kCheckpointPages = 1000;

}  // namespace

int SqliteSessionJournal::OnLogWritten(void* journal, sqlite3* db, const char* name, int pages) {
  // A checkpoint syncs the log: the import texts it names go first, or a
  // power cut soon after an import would keep a journal without its text.
  if (pages < kCheckpointPages) return SQLITE_OK;
  auto* self = static_cast<SqliteSessionJournal*>(journal);
  if (self->syncer_ != nullptr) self->syncer_->SyncBesideNow();
  sqlite3_wal_checkpoint(db, name);
  return SQLITE_OK;
}

SqliteSessionJournal::SqliteSessionJournal(sqlite3* db, std::filesystem::path path,
                                           Diagnostics diagnostics, BackgroundWork& work,
                                           JournalDisk& disk)
    : db_(db), path_(std::move(path)), diagnostics_(std::move(diagnostics)), disk_(disk) {
  // The log reaches the disk once a second from the syncer, not at each commit:
  // a sync takes milliseconds, longer than an event may wait.
  sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  import_ = Prepare(db_, "INSERT OR REPLACE INTO imports VALUES(?, ?, ?, 0, 0)");
  tableTexts_ =
      Prepare(db_, "UPDATE imports SET texts_size = ?, texts_hash = ? WHERE first_row = ?");
  cell_ = Prepare(db_, "INSERT OR REPLACE INTO cells VALUES(?, ?, ?)");
  times_ = Prepare(db_, "INSERT OR REPLACE INTO times VALUES(?, ?, ?, ?, ?)");
  place_ = Prepare(db_, "INSERT OR REPLACE INTO place VALUES(0, ?, ?, ?, ?)");
  // A journal carried on from before the count was kept lacks its table.
  if (sqlite3_exec(db_, journal_schema::kCreateDailyCount, nullptr, nullptr, nullptr) == SQLITE_OK)
    dailyCount_ = Prepare(db_, "INSERT OR REPLACE INTO daily_count VALUES(0, ?, ?)");
  if (sqlite3_exec(db_, journal_schema::kCreateTeamTables, nullptr, nullptr, nullptr) ==
      SQLITE_OK) {
    claim_ = Prepare(db_, "INSERT OR REPLACE INTO claims VALUES(?, ?)");
    claimOver_ = Prepare(db_, "DELETE FROM claims WHERE row = ?");
    phoneCount_ = Prepare(db_, "INSERT OR REPLACE INTO phone_counts VALUES(?, ?, ?)");
  }
  begin_ = Prepare(db_, "BEGIN");
  commit_ = Prepare(db_, "COMMIT");
  if (!import_ || !tableTexts_ || !cell_ || !times_ || !place_ || !dailyCount_ || !claim_ ||
      !claimOver_ || !phoneCount_ || !begin_ || !commit_)
    Fail("cannot prepare its statements");
  else {
    syncer_ = std::make_unique<LogSyncer>(journal_schema::Beside(path_, "-wal"), work, disk);
    sqlite3_wal_hook(db_, &SqliteSessionJournal::OnLogWritten, this);
  }
}

SqliteSessionJournal::~SqliteSessionJournal() {
  // The background work may be gone already: the closing checkpoint syncs
  // the log, once the syncer has synced the import texts it names.
  syncer_.reset();
  // An event's records that were not committed yet still count at a normal
  // end.
  Commit();
  for (sqlite3_stmt* statement : {import_, tableTexts_, cell_, times_, place_, dailyCount_, claim_,
                                  claimOver_, phoneCount_, begin_, commit_})
    sqlite3_finalize(statement);
  // Closing the last connection checkpoints the log into the database.
  if (db_ != nullptr) sqlite3_close(db_);
}

void SqliteSessionJournal::Fail(std::string_view what) {
  if (db_ == nullptr) return;
  open_ = false;
  syncer_.reset();
  if (diagnostics_) {
    const std::string line = "journal " + journal_schema::Utf8Path(path_) + " " +
                             std::string(what) + ": " + sqlite3_errmsg(db_) +
                             "; the program goes on without a journal";
    diagnostics_(std::u8string(line.begin(), line.end()));
  }
  for (sqlite3_stmt** statement : {&import_, &tableTexts_, &cell_, &times_, &place_, &dailyCount_,
                                   &claim_, &claimOver_, &phoneCount_, &begin_, &commit_}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  sqlite3_close(db_);
  db_ = nullptr;
  // A journal that missed an event would bring back an older list than the
  // one the user had: better none at all.
  journal_files::RemoveJournal(path_);
}

bool SqliteSessionJournal::Step(sqlite3_stmt* statement, std::string_view what) {
  const int result = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (result == SQLITE_DONE) return true;
  Fail(what);
  return false;
}

bool SqliteSessionJournal::Run(sqlite3_stmt* statement, std::string_view what) {
  if (db_ == nullptr) return false;
  // A failed begin closes the journal, and the statement with it.
  if (!open_ && !Step(begin_, "cannot begin an event")) return false;
  open_ = true;
  return Step(statement, what);
}

void SqliteSessionJournal::Commit() {
  if (db_ == nullptr || !open_) return;
  open_ = false;
  if (Step(commit_, "cannot commit an event") && syncer_ != nullptr) syncer_->Written();
}

void SqliteSessionJournal::RecordImport(int firstRow, std::string_view text) {
  if (db_ == nullptr) return;
  // The text first, then the record that names it: a journal never names a
  // text that is not all there.
  const std::filesystem::path file = journal_schema::ImportFile(path_, firstRow);
  if (!disk_.WriteNew(file, text)) {
    Fail("cannot write an import's text into " + journal_schema::Utf8Path(file));
    return;
  }
  if (syncer_ != nullptr) syncer_->WrittenBeside(file);
  sqlite3_bind_int(import_, 1, firstRow);
  sqlite3_bind_int64(import_, 2, static_cast<sqlite3_int64>(text.size()));
  sqlite3_bind_int64(import_, 3,
                     static_cast<sqlite3_int64>(journal_files::TextHash(text.data(), text.size())));
  Run(import_, "cannot keep an import");
}

void SqliteSessionJournal::RecordTableTexts(int firstRow, std::string_view texts) {
  if (db_ == nullptr || texts.empty()) return;
  const std::filesystem::path file = journal_schema::ImportTextsFile(path_, firstRow);
  if (!journal_files::WritePrivateFile(file, texts)) {
    Fail("cannot write a table's names and remarks into " + journal_schema::Utf8Path(file));
    return;
  }
  if (syncer_ != nullptr) syncer_->WrittenBeside(file);
  sqlite3_bind_int64(tableTexts_, 1, static_cast<sqlite3_int64>(texts.size()));
  sqlite3_bind_int64(
      tableTexts_, 2,
      static_cast<sqlite3_int64>(journal_files::TextHash(texts.data(), texts.size())));
  sqlite3_bind_int(tableTexts_, 3, firstRow);
  Run(tableTexts_, "cannot keep a table's names and remarks");
}

void SqliteSessionJournal::RecordCell(int row, int column, std::string_view text) {
  if (db_ == nullptr) return;
  sqlite3_bind_int(cell_, 1, row);
  sqlite3_bind_int(cell_, 2, column);
  // An empty text is a blob of no bytes, never NULL.
  if (text.empty())
    sqlite3_bind_zeroblob(cell_, 3, 0);
  else
    sqlite3_bind_blob64(cell_, 3, text.data(), text.size(), SQLITE_STATIC);
  Run(cell_, "cannot keep a cell");
}

void SqliteSessionJournal::RecordTimes(int row, const CallTimes& times) {
  if (db_ == nullptr) return;
  sqlite3_bind_int(times_, 1, row);
  sqlite3_bind_int64(times_, 2, times.dialled);
  sqlite3_bind_int64(times_, 3, times.inCall);
  sqlite3_bind_int64(times_, 4, times.ended);
  sqlite3_bind_int64(times_, 5, times.dials);
  Run(times_, "cannot keep a row's times");
}

void SqliteSessionJournal::RecordPlace(const BatchPlace& place) {
  if (db_ == nullptr) return;
  sqlite3_bind_int(place_, 1, place.row);
  sqlite3_bind_int(place_, 2, place.callEnded ? 1 : 0);
  sqlite3_bind_int(place_, 3, place.started ? 1 : 0);
  if (place.pass.empty())
    sqlite3_bind_zeroblob(place_, 4, 0);
  else
    sqlite3_bind_blob64(place_, 4, place.pass.data(), place.pass.size(), SQLITE_STATIC);
  Run(place_, "cannot keep the batch's place");
}

void SqliteSessionJournal::RecordDailyCount(const DailyCount& count) {
  if (db_ == nullptr) return;
  sqlite3_bind_int(dailyCount_, 1, count.day);
  sqlite3_bind_int(dailyCount_, 2, count.dials);
  Run(dailyCount_, "cannot keep the day's dial count");
}

void SqliteSessionJournal::RecordClaim(int row, std::string_view phone) {
  if (db_ == nullptr) return;
  sqlite3_bind_int(claim_, 1, row);
  sqlite3_bind_blob64(claim_, 2, phone.data(), phone.size(), SQLITE_STATIC);
  Run(claim_, "cannot keep a phone's claim");
}

void SqliteSessionJournal::RecordClaimOver(int row) {
  if (db_ == nullptr) return;
  sqlite3_bind_int(claimOver_, 1, row);
  Run(claimOver_, "cannot end a phone's claim");
}

void SqliteSessionJournal::RecordPhoneCount(std::string_view phone, const DailyCount& count) {
  if (db_ == nullptr) return;
  sqlite3_bind_blob64(phoneCount_, 1, phone.data(), phone.size(), SQLITE_STATIC);
  sqlite3_bind_int(phoneCount_, 2, count.day);
  sqlite3_bind_int(phoneCount_, 3, count.dials);
  Run(phoneCount_, "cannot keep a phone's dial count");
}

}  // namespace dialer
