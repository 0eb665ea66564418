// The journal database's layout and the version marks that tell one of ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "store/utf8_path.h"

struct sqlite3;

namespace dialer::journal_schema {

// "BDJ1": PRAGMA application_id of a journal; user_version its layout.
inline constexpr int kApplicationId = 0x42444A31;
inline constexpr int kVersion = 4;

// Journals of the layouts before are brought up to this one, a step at a time,
// when they are opened. Version 2 had no dial counts and no 重拨 pass: each of
// its dialled rows counts one dial. Version 3 had no table texts: its imports
// were all text files.
inline constexpr int kOldestVersion = 2;
inline constexpr const char* kUpgradeFrom[] = {
    "BEGIN;"
    "ALTER TABLE times ADD COLUMN dials INTEGER NOT NULL DEFAULT 1;"
    "ALTER TABLE place ADD COLUMN pass BLOB NOT NULL DEFAULT x'';"
    "PRAGMA user_version=3;"
    "COMMIT;",
    "BEGIN;"
    "ALTER TABLE imports ADD COLUMN texts_size INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE imports ADD COLUMN texts_hash INTEGER NOT NULL DEFAULT 0;"
    "PRAGMA user_version=4;"
    "COMMIT;",
};

// An import's text is a file beside the database (ImportFile), written once
// with plain writes: through SQLite's log it would be written twice and cost
// seconds at ten million rows. The table names its size and a hash of it; a
// table's names and remarks are a second file (ImportTextsFile), named the same way.
inline constexpr const char* kCreateTables =
    "CREATE TABLE imports(first_row INTEGER PRIMARY KEY, size INTEGER NOT NULL,"
    " hash INTEGER NOT NULL, texts_size INTEGER NOT NULL DEFAULT 0,"
    " texts_hash INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE cells(row INTEGER NOT NULL, col INTEGER NOT NULL, text BLOB NOT NULL,"
    " PRIMARY KEY(row, col)) WITHOUT ROWID;"
    "CREATE TABLE times(row INTEGER PRIMARY KEY, dialled INTEGER NOT NULL,"
    " in_call INTEGER NOT NULL, ended INTEGER NOT NULL, dials INTEGER NOT NULL);"
    "CREATE TABLE place(id INTEGER PRIMARY KEY CHECK(id = 0), row INTEGER NOT NULL,"
    " call_ended INTEGER NOT NULL, started INTEGER NOT NULL, pass BLOB NOT NULL);";

// The day's dial count for the daily cap: a table of its own, made where
// missing in a journal of any layout, so that it needs no version of its own.
inline constexpr const char* kCreateDailyCount =
    "CREATE TABLE IF NOT EXISTS daily_count(id INTEGER PRIMARY KEY CHECK(id = 0),"
    " day INTEGER NOT NULL, dials INTEGER NOT NULL);";

// What several phones on one list keep: the rows claimed and each phone's
// day count. Tables of their own made where missing, like the day's count.
inline constexpr const char* kCreateTeamTables =
    "CREATE TABLE IF NOT EXISTS claims(row INTEGER PRIMARY KEY, phone BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS phone_counts(phone BLOB PRIMARY KEY, day INTEGER NOT NULL,"
    " dials INTEGER NOT NULL);";

// SQLite takes file names in UTF-8 on every platform.
using store::Utf8Path;

// The files SQLite keeps beside a database.
inline std::filesystem::path Beside(const std::filesystem::path& path, const char* suffix) {
  std::filesystem::path beside = path;
  beside += suffix;
  return beside;
}

// The file that holds the text of the import whose rows start at firstRow.
inline std::filesystem::path ImportFile(const std::filesystem::path& database, int firstRow) {
  return Beside(database, (".import-" + std::to_string(firstRow)).c_str());
}

// The names and remarks of the table import whose rows start at firstRow.
inline std::filesystem::path ImportTextsFile(const std::filesystem::path& database, int firstRow) {
  return Beside(database, (".import-" + std::to_string(firstRow) + "-texts").c_str());
}

}  // namespace dialer::journal_schema
