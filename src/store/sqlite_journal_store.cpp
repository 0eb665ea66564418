/*
 * Finds, checks and opens session journals in one folder, and makes new ones. TakeEarlier lists
 * the journal files not yet looked at this run, newest write first, and tries each: OpenEarlier
 * locks it and checks its marks, version and integrity, upgrading older layouts, and Read loads
 * its tables and the import files beside it. The first that passes stays open in earlier_; one
 * that fails with a reason is renamed aside. StartSession(true) hands that open handle to a
 * SqliteSessionJournal; otherwise a new private file gets the schema, and when neither works the
 * session gets none_.
 */
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <system_error>

#include "core/numbers/file_handle.h"
#include "store/journal_files.h"
#include "store/journal_schema.h"
#include "store/private_files.h"
#include "store/sqlite_journal.h"

namespace dialer {
namespace fs = std::filesystem;
namespace {

using journal_schema::Beside;
using journal_schema::Utf8Path;

// Over 11 characters so that "journal-" (8) and ".db" (3) leave at least one character between
// them: "journal-.db" is refused.
bool IsJournalName(const fs::path& path) {
  const std::string name = Utf8Path(path.filename());
  return name.size() > 11 && name.starts_with("journal-") && name.ends_with(".db");
}

// The newest write to a journal: its log's, while it has one.
fs::file_time_type LastWrite(const fs::path& path) {
  std::error_code error;
  fs::file_time_type when = fs::last_write_time(path, error);
  // The second call clears the error when it succeeds, so only a failure to read the log's time
  // keeps it out; a database time that cannot be read is file_time_type::min(), which sorts last.
  const fs::file_time_type log = fs::last_write_time(Beside(path, "-wal"), error);
  if (!error) when = std::max(when, log);
  return when;
}

// Date and time of day from system_clock, which counts UTC, plus random bits in hex: two sessions
// started in one second still get different names, and every name passes IsJournalName.
std::string SessionName() {
  const auto now = std::chrono::system_clock::now();
  const auto day = std::chrono::floor<std::chrono::days>(now);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(now - day)};
  std::random_device seed;
  char name[64];
  std::snprintf(name, sizeof name, "journal-%04d%02u%02u-%02d%02d%02d-%08x.db",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                seed());
  return name;
}

// The file exists before SQLite opens it, readable by the user alone: SQLite
// gives its log the database's own mode.
bool CreatePrivateFile(const fs::path& path) {
  // kCreateNew fails when the name is taken, so an existing file is never reused; the stream is
  // held only for this expression.
  return FileHandle(store::OpenPrivateFile(path, store::PrivateOpen::kCreateNew)) != nullptr;
}

int IntPragma(sqlite3* db, const char* sql, int& value) {
  sqlite3_stmt* statement = nullptr;
  int result = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (result == SQLITE_OK) {
    result = sqlite3_step(statement);
    if (result == SQLITE_ROW) {
      value = sqlite3_column_int(statement, 0);
      result = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return result;
}

std::string Error(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

// A statement's rows, one call per row; false on an error.
template <typename EachRow>
bool ForEachRow(sqlite3* db, const char* sql, EachRow eachRow) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
  int result;
  bool ok = true;
  while (ok && (result = sqlite3_step(statement)) == SQLITE_ROW) ok = eachRow(statement);
  sqlite3_finalize(statement);
  return ok && result == SQLITE_DONE;
}

// Brings a journal of an older layout up to this one, a step at a time.
bool Upgrade(sqlite3* db, int version) {
  // kUpgradeFrom[0] takes version 2 to 3 and [1] takes 3 to 4, each committing and setting
  // user_version itself: a version 2 journal runs both steps, a version 4 journal none.
  for (; version < journal_schema::kVersion; ++version)
    if (sqlite3_exec(db, journal_schema::kUpgradeFrom[version - journal_schema::kOldestVersion],
                     nullptr, nullptr, nullptr) != SQLITE_OK)
      return false;
  return true;
}

}  // namespace

SqliteJournalStore::SqliteJournalStore(fs::path folder, Diagnostics diagnostics,
                                       BackgroundWork& work, JournalDisk& disk)
    : folder_(std::move(folder)), diagnostics_(std::move(diagnostics)), work_(work), disk_(disk) {}

SqliteJournalStore::~SqliteJournalStore() {
  session_.reset();
  Release();
}

void SqliteJournalStore::Note(std::string_view line) const {
  if (diagnostics_) diagnostics_(std::u8string(line.begin(), line.end()));
}

void SqliteJournalStore::Release() {
  if (earlier_ != nullptr) sqlite3_close(earlier_);
  earlier_ = nullptr;
  earlierPath_.clear();
}

fs::path SqliteJournalStore::SessionPath() const {
  return session_ != nullptr && session_->Working() ? session_->Path() : fs::path();
}

sqlite3* SqliteJournalStore::OpenEarlier(const fs::path& path, std::string& why) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  // A file whose size cannot be read returns null with why empty, so it is skipped and left in
  // place.
  if (error) return nullptr;
  if (size > kMaxJournalBytes) {
    why = "of " + std::to_string(size) + " bytes, too big for a journal";
    return nullptr;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(Utf8Path(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    why = "cannot be opened: " + Error(db);
    sqlite3_close(db);
    return nullptr;
  }
  // A copy that runs holds its journal locked: asking must fail at once, not
  // wait for it.
  sqlite3_busy_timeout(db, 0);
  sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
  // In exclusive locking mode the lock a write takes is kept until the connection closes; this
  // empty exclusive transaction takes it now. A primary code (low byte) of BUSY or LOCKED means
  // another copy holds the file: null with why empty, so the file is not set aside.
  const int locked = sqlite3_exec(db, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
  if ((locked & 0xFF) == SQLITE_BUSY || (locked & 0xFF) == SQLITE_LOCKED) {
    sqlite3_close(db);
    return nullptr;
  }
  int application = 0;
  int version = 0;
  // The checks run in order and why keeps the first one failed; only a journal passing all of them
  // reaches the quick check.
  if (locked != SQLITE_OK || IntPragma(db, "PRAGMA application_id", application) != SQLITE_OK ||
      IntPragma(db, "PRAGMA user_version", version) != SQLITE_OK) {
    why = "is not a database: " + Error(db);
  } else if (application != journal_schema::kApplicationId) {
    why = "is not a journal (application id " + std::to_string(application) + ")";
  } else if (version < journal_schema::kOldestVersion || version > journal_schema::kVersion) {
    why = "is of another version (" + std::to_string(version) + ")";
  } else if (!Upgrade(db, version)) {
    why = "of the version " + std::to_string(version) +
          " cannot be brought up to this one: " + Error(db);
    // A failed step leaves its BEGIN open, and ROLLBACK drops it; steps committed before it stay.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  } else {
    std::string check;
    // quick_check answers a single "ok" row for a sound file; otherwise its rows are joined while
    // fewer than 200 characters are gathered, and an empty text falls back to SQLite's message.
    ForEachRow(db, "PRAGMA quick_check", [&check](sqlite3_stmt* row) {
      const unsigned char* text = sqlite3_column_text(row, 0);
      if (text != nullptr && check.size() < 200) check += reinterpret_cast<const char*>(text);
      return true;
    });
    if (check == "ok") return db;
    why = "is damaged: " + (check.empty() ? Error(db) : check);
  }
  sqlite3_close(db);
  return nullptr;
}

std::optional<JournalContents> SqliteJournalStore::Read(sqlite3* db, const fs::path& path,
                                                        std::string& why) {
  // Each table is read in turn; ok stops the rest at the first failure, and why, unless the import
  // checks set it, takes SQLite's message.
  JournalContents contents;
  // Each import's text from its file, checked against what the database says
  // of it.
  bool ok = ForEachRow(
      db,
      "SELECT first_row, size, hash, texts_size, texts_hash FROM imports"
      " ORDER BY first_row",
      [&](sqlite3_stmt* row) {
        const int firstRow = sqlite3_column_int(row, 0);
        const sqlite3_int64 size = sqlite3_column_int64(row, 1);
        const fs::path file = journal_schema::ImportFile(path, firstRow);
        JournalContents::Import import;
        import.firstRow = firstRow;
        // A negative size or one above kMaxJournalBytes is refused before reading; the file must
        // be exactly size bytes long.
        if (size < 0 || static_cast<std::uintmax_t>(size) > kMaxJournalBytes ||
            !journal_files::ReadWholeFile(file, static_cast<std::size_t>(size), import.text,
                                          work_)) {
          why = "has an import text " + Utf8Path(file) + " that is missing or not " +
                std::to_string(size) + " bytes long";
          return false;
        }
        // SQLite keeps the hash as a signed 64-bit integer; the cast back to unsigned gives the
        // same bits.
        if (journal_files::TextHash(import.text.data.get(), import.text.size) !=
            static_cast<std::uint64_t>(sqlite3_column_int64(row, 2))) {
          why = "has a damaged import text " + Utf8Path(file);
          return false;
        }
        const sqlite3_int64 textsSize = sqlite3_column_int64(row, 3);
        // A size of 0 means the import has no table texts, as for every import of a journal
        // brought up from version 3 through the column's default.
        if (textsSize != 0) {
          const fs::path textsFile = journal_schema::ImportTextsFile(path, firstRow);
          ByteBlock texts;
          if (textsSize < 0 || static_cast<std::uintmax_t>(textsSize) > kMaxJournalBytes ||
              !journal_files::ReadWholeFile(textsFile, static_cast<std::size_t>(textsSize), texts,
                                            work_) ||
              journal_files::TextHash(texts.data.get(), texts.size) !=
                  static_cast<std::uint64_t>(sqlite3_column_int64(row, 4))) {
            why = "has a table text " + Utf8Path(textsFile) + " that is missing or damaged";
            return false;
          }
          import.tableTexts.assign(texts.data.get(), texts.size);
        }
        contents.imports.push_back(std::move(import));
        return true;
      });
  ok = ok && ForEachRow(db, "SELECT row, col, text FROM cells", [&contents](sqlite3_stmt* row) {
         // SQLite returns a null pointer for an empty blob, which becomes an empty Text.
         const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, 2));
         const auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, 2));
         contents.cells.push_back({sqlite3_column_int(row, 0), sqlite3_column_int(row, 1),
                                   bytes != nullptr ? Text(bytes, size) : Text()});
         return true;
       });
  ok =
      ok && ForEachRow(db, "SELECT row, dialled, in_call, ended, dials FROM times",
                       [&contents](sqlite3_stmt* row) {
                         contents.times.emplace_back(
                             sqlite3_column_int(row, 0),
                             CallTimes{sqlite3_column_int64(row, 1), sqlite3_column_int64(row, 2),
                                       sqlite3_column_int64(row, 3), sqlite3_column_int64(row, 4)});
                         return true;
                       });
  ok = ok &&
       ForEachRow(
           db, "SELECT row, call_ended, started, pass FROM place", [&contents](sqlite3_stmt* row) {
             // The id CHECK allows one row at most; without one, contents.place keeps its
             // defaults.
             contents.place.row = sqlite3_column_int(row, 0);
             contents.place.callEnded = sqlite3_column_int(row, 1) != 0;
             contents.place.started = sqlite3_column_int(row, 2) != 0;
             const auto* pass = static_cast<const char*>(sqlite3_column_blob(row, 3));
             contents.place.pass.assign(pass != nullptr ? pass : "",
                                        static_cast<std::size_t>(sqlite3_column_bytes(row, 3)));
             return true;
           });
  // Journals from before the count was kept have no table for it.
  bool counted = false;
  // Looking in sqlite_master first keeps a journal without the table from failing on a missing
  // table: it reads with no count.
  ok = ok &&
       ForEachRow(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'daily_count'",
                  [&counted](sqlite3_stmt*) {
                    counted = true;
                    return true;
                  });
  ok = ok &&
       (!counted ||
        ForEachRow(db, "SELECT day, dials FROM daily_count", [&contents](sqlite3_stmt* row) {
          contents.dailyCount = DailyCount{sqlite3_column_int(row, 0), sqlite3_column_int(row, 1)};
          return true;
        }));
  // Journals from before several phones dialled one list have no team tables.
  bool team = false;
  ok = ok && ForEachRow(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'claims'",
                        [&team](sqlite3_stmt*) {
                          team = true;
                          return true;
                        });
  const auto blob = [](sqlite3_stmt* row, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
    return Text(bytes != nullptr ? bytes : "",
                static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
  };
  ok = ok && (!team || ForEachRow(db, "SELECT row, phone FROM claims ORDER BY row",
                                  [&contents, &blob](sqlite3_stmt* row) {
                                    contents.claims.emplace_back(sqlite3_column_int(row, 0),
                                                                 blob(row, 1));
                                    return true;
                                  }));
  ok = ok && (!team || ForEachRow(db, "SELECT phone, day, dials FROM phone_counts",
                                  [&contents, &blob](sqlite3_stmt* row) {
                                    contents.phoneCounts.emplace_back(
                                        blob(row, 0), DailyCount{sqlite3_column_int(row, 1),
                                                                 sqlite3_column_int(row, 2)});
                                    return true;
                                  }));
  if (ok) return contents;
  if (why.empty()) why = "cannot be read: " + Error(db);
  return std::nullopt;
}

std::optional<JournalContents> SqliteJournalStore::TakeEarlier() {
  // A journal held from an earlier call is closed without being set aside; it stays in seen_ and
  // is not offered again.
  Release();
  std::error_code error;
  std::vector<fs::path> journals;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    // This session's own file and any journal already looked at this run are skipped.
    if (!IsJournalName(path) || path == SessionPath() ||
        std::find(seen_.begin(), seen_.end(), path) != seen_.end())
      continue;
    journals.push_back(path);
  }
  std::sort(journals.begin(), journals.end(), [](const fs::path& a, const fs::path& b) {
    const auto whenA = LastWrite(a);
    const auto whenB = LastWrite(b);
    // Newest write first; equal times fall back to the greater path first, so the order does not
    // depend on the listing's.
    return whenA != whenB ? whenA > whenB : a > b;
  });
  for (const fs::path& path : journals) {
    // Marked before opening, so a journal that fails is not tried again this run, whether it could
    // be renamed or not.
    seen_.push_back(path);
    std::string why;
    sqlite3* db = OpenEarlier(path, why);
    std::optional<JournalContents> contents;
    if (db != nullptr) {
      contents = Read(db, path, why);
      // A journal that opened but could not be read is closed before being set aside.
      if (!contents) sqlite3_close(db);
    }
    if (contents) {
      earlier_ = db;
      earlierPath_ = path;
      return contents;
    }
    // An empty why means the file was locked by another copy or its size unreadable: it is skipped
    // and left alone. SetAsideEarlier takes the path from earlierPath_; earlier_ is null here, so
    // its Release only clears that path.
    if (!why.empty()) {
      earlierPath_ = path;
      SetAsideEarlier(why);
    }
  }
  return std::nullopt;
}

void SqliteJournalStore::SetAsideEarlier(std::string_view why) {
  // Copied first, since Release clears earlierPath_; the database is closed before its files are
  // renamed.
  const fs::path path = earlierPath_;
  Release();
  if (path.empty()) return;
  const bool renamed = journal_files::RenameJournal(path, ".bad");
  Note("journal " + Utf8Path(path) + " set aside" + (renamed ? " as .bad" : " (cannot rename it)") +
       ": " + std::string(why));
}

void SqliteJournalStore::DeleteEarlier() {
  const fs::path path = earlierPath_;
  Release();
  if (path.empty()) return;
  journal_files::RemoveJournal(path);
}

SessionJournal& SqliteJournalStore::StartSession(bool continueEarlier) {
  // A second call returns the journal already started, whatever continueEarlier says.
  if (session_ != nullptr) return *session_;
  if (continueEarlier && earlier_ != nullptr) {
    // The session takes over the open, locked handle; clearing earlier_ keeps Release from closing
    // it under the session.
    session_ =
        std::make_unique<SqliteSessionJournal>(earlier_, earlierPath_, diagnostics_, work_, disk_);
    earlier_ = nullptr;
    earlierPath_.clear();
    return *session_;
  }
  // Without continuing, a journal still held is closed and its path forgotten, so a later
  // DeleteEarlier or SetAsideEarlier does nothing.
  Release();
  const fs::path path = folder_ / SessionName();
  if (!store::MakePrivateFolder(folder_) || !CreatePrivateFile(path)) {
    Note("no journal this session: cannot create a file in " + Utf8Path(folder_));
    return none_;
  }
  sqlite3* db = nullptr;
  char* message = nullptr;
  std::string why;
  if (sqlite3_open_v2(Utf8Path(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    why = Error(db);
  } else {
    sqlite3_busy_timeout(db, 0);
    // application_id and user_version mark the file as a journal of this layout, which OpenEarlier
    // checks on the next run; the tables are made in one transaction after WAL is chosen.
    const std::string setup =
        "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL;"
        "PRAGMA application_id=" +
        std::to_string(journal_schema::kApplicationId) +
        "; PRAGMA user_version=" + std::to_string(journal_schema::kVersion) + "; BEGIN;" +
        journal_schema::kCreateTables + "COMMIT;";
    if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
      why = message != nullptr ? message : Error(db);
    sqlite3_free(message);
  }
  if (!why.empty()) {
    // sqlite3_close takes a null connection; RemoveJournal removes the file and everything beside
    // it, so no half-made journal is offered on the next run.
    sqlite3_close(db);
    journal_files::RemoveJournal(path);
    Note("no journal this session: " + Utf8Path(path) + ": " + why);
    return none_;
  }
  session_ = std::make_unique<SqliteSessionJournal>(db, path, diagnostics_, work_, disk_);
  return *session_;
}

}  // namespace dialer
