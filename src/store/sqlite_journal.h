// The session journal kept in an SQLite database: one file per session in the
// user's data folder, held locked by the copy that writes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/journal/session_journal.h"
#include "core/work/background_work.h"
#include "store/journal_disk.h"
#include "store/log_syncer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dialer {

// One journal file open for writing. The records between two commits are
// one transaction, so a killed program loses at most the event it was
// handling.
class SqliteSessionJournal final : public SessionJournal {
 public:
  // Lines for support, in UTF-8: they name paths and quote SQLite.
  using Diagnostics = std::function<void(std::u8string_view)>;

  // Takes over an open, locked database (its tables exist). Its log is
  // synced on `work`; its import texts are written to `disk`.
  SqliteSessionJournal(sqlite3* db, std::filesystem::path path, Diagnostics diagnostics,
                       BackgroundWork& work, JournalDisk& disk);
  ~SqliteSessionJournal() override;
  SqliteSessionJournal(const SqliteSessionJournal&) = delete;
  SqliteSessionJournal& operator=(const SqliteSessionJournal&) = delete;

  void RecordImport(int firstRow, std::string_view text) override;
  void RecordTableTexts(int firstRow, std::string_view texts) override;
  void RecordCell(int row, int column, std::string_view text) override;
  void RecordTimes(int row, const CallTimes& times) override;
  void RecordPlace(const BatchPlace& place) override;
  void RecordDailyCount(const DailyCount& count) override;
  void RecordClaim(int row, std::string_view phone) override;
  void RecordClaimOver(int row) override;
  void RecordPhoneCount(std::string_view phone, const DailyCount& count) override;
  void Commit() override;

  // False once a write failed: nothing more is attempted.
  bool Working() const { return db_ != nullptr; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  // A record, in the transaction open or a new one.
  bool Run(sqlite3_stmt* statement, std::string_view what);
  bool Step(sqlite3_stmt* statement, std::string_view what);
  void Fail(std::string_view what);
  // SQLite's hook after each commit, in place of its own checkpoints.
  static int OnLogWritten(void* journal, sqlite3* db, const char* name, int pages);

  sqlite3* db_;
  std::filesystem::path path_;
  Diagnostics diagnostics_;
  JournalDisk& disk_;
  sqlite3_stmt* import_ = nullptr;
  sqlite3_stmt* tableTexts_ = nullptr;
  sqlite3_stmt* cell_ = nullptr;
  sqlite3_stmt* times_ = nullptr;
  sqlite3_stmt* place_ = nullptr;
  sqlite3_stmt* dailyCount_ = nullptr;
  sqlite3_stmt* claim_ = nullptr;
  sqlite3_stmt* claimOver_ = nullptr;
  sqlite3_stmt* phoneCount_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  // A transaction is open: records since the last commit.
  bool open_ = false;
  std::unique_ptr<LogSyncer> syncer_;
};

// The journals in one folder: finds an earlier session's, starts this one's.
class SqliteJournalStore final : public JournalStore {
 public:
  using Diagnostics = SqliteSessionJournal::Diagnostics;

  // A journal bigger than this is no journal of ours.
  static constexpr std::uintmax_t kMaxJournalBytes = std::uintmax_t{16} << 30;

  SqliteJournalStore(std::filesystem::path folder, Diagnostics diagnostics, BackgroundWork& work,
                     JournalDisk& disk = SystemJournalDisk());
  ~SqliteJournalStore() override;
  SqliteJournalStore(const SqliteJournalStore&) = delete;
  SqliteJournalStore& operator=(const SqliteJournalStore&) = delete;

  std::optional<JournalContents> TakeEarlier() override;
  void SetAsideEarlier(std::string_view why) override;
  void DeleteEarlier() override;
  SessionJournal& StartSession(bool continueEarlier) override;

  // This session's journal file; empty without one.
  std::filesystem::path SessionPath() const;

 private:
  // Opens and locks a journal; null when another copy holds it, or when it is
  // bad (then `why` says so).
  sqlite3* OpenEarlier(const std::filesystem::path& path, std::string& why);
  std::optional<JournalContents> Read(sqlite3* db, const std::filesystem::path& path,
                                      std::string& why);
  void Release();
  // A line in UTF-8 for the diagnostics.
  void Note(std::string_view line) const;

  std::filesystem::path folder_;
  Diagnostics diagnostics_;
  BackgroundWork& work_;
  JournalDisk& disk_;
  // Journals looked at this run: each is offered at most once.
  std::vector<std::filesystem::path> seen_;
  sqlite3* earlier_ = nullptr;
  std::filesystem::path earlierPath_;
  std::unique_ptr<SqliteSessionJournal> session_;
  NoSessionJournal none_;
};

}  // namespace dialer
