// The journal over a real SQLite database in a folder of its own.
#include "store/sqlite_journal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/fake_front_end.h"
#include "common/temp_dir.h"
#include "core/numbers/number_list.h"
#include "core/text/fixed_texts.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dialer {
namespace sqlite_journal_test {

namespace fs = std::filesystem;

// Where the stores' logs are synced, as in the program.
BackgroundWork& Work() {
  // Function statics, built on first use and shared by every test; the front end is declared
  // first, so it is destroyed after the work that uses it.
  static test::FakeFrontEnd front;
  static BackgroundWork work(front);
  return work;
}

// A temporary folder and the diagnostic lines the stores send to it. Sink captures this, so the
// Folder must outlive every store given the sink, which holds when the Folder is declared first.
struct Folder {
  test::TempDir dir;
  std::vector<std::string> diagnostics;
  SqliteJournalStore::Diagnostics Sink() {
    return [this](std::u8string_view line) { diagnostics.emplace_back(line.begin(), line.end()); };
  }
  // Sorted, so the result does not depend on directory order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Copies a ByteBlock's bytes into a string for comparison.
std::string TextOf(const ByteBlock& block) { return std::string(block.data.get(), block.size); }

// Numbered lines, so that bytes read back into the wrong place show; over
// 16 MiB, which is read back in two halves at once.
const std::string& LargeText() {
  // Each line is an 11-digit number plus CRLF, 13 bytes, added until the text reaches 17825792
  // bytes; that takes 1371215 lines. It is built once and shared.
  static const std::string text = [] {
    std::string lines;
    for (long long number = 13800000000; lines.size() < (17u << 20); ++number)
      lines += std::to_string(number) + "\r\n";
    return lines;
  }();
  return text;
}

// Two imports, the second at row 2 after the first's two lines; row 0's status recorded twice; an
// empty mark; one set of times; a place; and two daily counts, of which only the later is read
// back.
void RecordSomeEvents(SessionJournal& journal) {
  journal.RecordImport(0, "111\r\n222\r\n");
  journal.RecordImport(2, LargeText());
  journal.RecordCell(0, StatusColumn, "x");
  journal.RecordCell(0, StatusColumn, texts::kRowDone);  // the latest wins
  journal.RecordCell(1, MarkColumn, "");
  journal.RecordTimes(0, CallTimes{100, 105, 110, 3});
  journal.RecordPlace(BatchPlace{1, true, true, "\x33 \xCE\xB4\xBD\xD3\xCD\xA8"});
  journal.RecordDailyCount(DailyCount{20250314, 7});
  journal.RecordDailyCount(DailyCount{20250314, 8});
}

TEST(SqliteJournal, WhatOneSessionRecordsTheNextReadsBack) {
  Folder folder;
  // Held in a unique_ptr so that the first store can be destroyed partway through the test.
  auto first = std::make_unique<SqliteJournalStore>(folder.dir.Path(), folder.Sink(), Work());
  EXPECT_FALSE(first->TakeEarlier());
  // false starts a new session rather than continuing an earlier one.
  RecordSomeEvents(first->StartSession(false));
  const fs::path path = first->SessionPath();
  ASSERT_FALSE(path.empty());

  // Held by the running first copy: a second one neither offers nor touches it.
  SqliteJournalStore second(folder.dir.Path(), folder.Sink(), Work());
  EXPECT_FALSE(second.TakeEarlier());
  EXPECT_TRUE(fs::exists(path));

  // Destroying the first store closes its session, so the next store may offer it.
  first.reset();
  SqliteJournalStore third(folder.dir.Path(), folder.Sink(), Work());
  std::optional<JournalContents> contents = third.TakeEarlier();
  ASSERT_TRUE(contents);
  ASSERT_EQ(contents->imports.size(), 2u);
  EXPECT_EQ(contents->imports[0].firstRow, 0);
  EXPECT_EQ(TextOf(contents->imports[0].text), "111\r\n222\r\n");
  EXPECT_EQ(contents->imports[1].firstRow, 2);
  // Compared inside EXPECT_TRUE so that a mismatch does not print both 17 MiB texts.
  EXPECT_TRUE(TextOf(contents->imports[1].text) == LargeText());
  ASSERT_EQ(contents->cells.size(), 2u);
  // Row 0's status was recorded twice; only the later text is read back.
  EXPECT_EQ(contents->cells[0].text, texts::kRowDone);
  EXPECT_EQ(contents->cells[1].row, 1);
  EXPECT_EQ(contents->cells[1].column, MarkColumn);
  // A cell recorded with empty text is kept as a cell, not dropped.
  EXPECT_EQ(contents->cells[1].text, "");
  ASSERT_EQ(contents->times.size(), 1u);
  EXPECT_EQ(contents->times[0].second.ended, 110);
  EXPECT_EQ(contents->times[0].second.dials, 3);
  EXPECT_EQ(contents->place, (BatchPlace{1, true, true, "\x33 \xCE\xB4\xBD\xD3\xCD\xA8"}));
  EXPECT_EQ(contents->dailyCount, (DailyCount{20250314, 8}));
  // Reading back a sound journal sends no diagnostic.
  EXPECT_TRUE(folder.diagnostics.empty());

  // Continued as this session's: later records land in the same file.
  third.StartSession(true).RecordCell(1, StatusColumn, texts::kRowDone);
  EXPECT_EQ(third.SessionPath(), path);
}

// A journal the version before wrote (no dial counts, no pass) is read, its
// dialled rows counting one dial each, and goes on as this session's.
TEST(SqliteJournal, JournalOfTheVersionBeforeIsBroughtUp) {
  Folder folder;
  const fs::path path = folder.dir.Path() / "journal-20260101-120000-00000001.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
  // Layout 2 built by hand: times has no dials column and place has no pass. The application id
  // equals 0x42444A31 used by the OtherVersion case below, so only the version marks it as older.
  const char* old =
      "PRAGMA application_id=1111771697; PRAGMA user_version=2;"
      "CREATE TABLE imports(first_row INTEGER PRIMARY KEY, size INTEGER NOT NULL,"
      " hash INTEGER NOT NULL);"
      "CREATE TABLE cells(row INTEGER NOT NULL, col INTEGER NOT NULL, text BLOB NOT NULL,"
      " PRIMARY KEY(row, col)) WITHOUT ROWID;"
      "CREATE TABLE times(row INTEGER PRIMARY KEY, dialled INTEGER NOT NULL,"
      " in_call INTEGER NOT NULL, ended INTEGER NOT NULL);"
      "CREATE TABLE place(id INTEGER PRIMARY KEY CHECK(id = 0), row INTEGER NOT NULL,"
      " call_ended INTEGER NOT NULL, started INTEGER NOT NULL);"
      "INSERT INTO times VALUES(0, 100, 105, 110);"
      "INSERT INTO place VALUES(0, 0, 1, 1);";
  ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  {
    SqliteJournalStore store(folder.dir.Path(), folder.Sink(), Work());
    std::optional<JournalContents> contents = store.TakeEarlier();
    ASSERT_TRUE(contents) << (folder.diagnostics.empty() ? "" : folder.diagnostics[0]);
    ASSERT_EQ(contents->times.size(), 1u);
    // The one dialled row counts as one dial.
    EXPECT_EQ(contents->times[0].second.dials, 1);
    // A place of row 0 with call_ended and started set to 1 reads back as true, true and an empty
    // pass.
    EXPECT_EQ(contents->place, (BatchPlace{0, true, true, {}}));
    // Without a count of its own; carried on, it keeps one from now on.
    EXPECT_FALSE(contents->dailyCount);
    // true carries on in the old file, which the SessionPath check confirms.
    SessionJournal& session = store.StartSession(true);
    session.RecordTimes(1, CallTimes{200, 0, 0, 2});
    session.RecordPlace(BatchPlace{1, false, true, "x"});
    session.RecordDailyCount(DailyCount{20250314, 3});
    EXPECT_EQ(store.SessionPath(), path);
  }
  // After the first store is gone, the daily count recorded while carrying on comes back.
  SqliteJournalStore again(folder.dir.Path(), folder.Sink(), Work());
  std::optional<JournalContents> carried = again.TakeEarlier();
  ASSERT_TRUE(carried);
  EXPECT_EQ(carried->dailyCount, (DailyCount{20250314, 3}));
  EXPECT_TRUE(folder.diagnostics.empty());
}

// A journal of layout 3 (no table texts) is brought up in place, goes on as
// this session's, and the table texts recorded then come back.
TEST(SqliteJournal, JournalOfLayoutThreeIsBroughtUpAndKeepsTableTexts) {
  Folder folder;
  const fs::path path = folder.dir.Path() / "journal-20260101-120000-00000001.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
  // Layout 3 has dials and pass but no table texts.
  const char* old =
      "PRAGMA application_id=1111771697; PRAGMA user_version=3;"
      "CREATE TABLE imports(first_row INTEGER PRIMARY KEY, size INTEGER NOT NULL,"
      " hash INTEGER NOT NULL);"
      "CREATE TABLE cells(row INTEGER NOT NULL, col INTEGER NOT NULL, text BLOB NOT NULL,"
      " PRIMARY KEY(row, col)) WITHOUT ROWID;"
      "CREATE TABLE times(row INTEGER PRIMARY KEY, dialled INTEGER NOT NULL,"
      " in_call INTEGER NOT NULL, ended INTEGER NOT NULL, dials INTEGER NOT NULL);"
      "CREATE TABLE place(id INTEGER PRIMARY KEY CHECK(id = 0), row INTEGER NOT NULL,"
      " call_ended INTEGER NOT NULL, started INTEGER NOT NULL, pass BLOB NOT NULL);"
      "INSERT INTO times VALUES(0, 100, 105, 110, 2);";
  ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  // 14 bytes with embedded NULs, so the string is built with an explicit length; the literal alone
  // would end at the first NUL.
  const std::string texts("\xD5\xC5\xC8\xFD\0remark\0\0\0", 14);
  {
    SqliteJournalStore store(folder.dir.Path(), folder.Sink(), Work());
    std::optional<JournalContents> contents = store.TakeEarlier();
    ASSERT_TRUE(contents) << (folder.diagnostics.empty() ? "" : folder.diagnostics[0]);
    EXPECT_EQ(contents->times[0].second.dials, 2);
    SessionJournal& session = store.StartSession(true);
    // Two rows, the second empty, so the next import starts at row 2.
    session.RecordImport(0, "13800138000\n\n");
    session.RecordTableTexts(0, texts);
    session.RecordImport(2, "111\r\n");
    session.Commit();
  }
  {
    SqliteJournalStore again(folder.dir.Path(), folder.Sink(), Work());
    std::optional<JournalContents> contents = again.TakeEarlier();
    ASSERT_TRUE(contents) << (folder.diagnostics.empty() ? "" : folder.diagnostics[0]);
    ASSERT_EQ(contents->imports.size(), 2u);
    EXPECT_EQ(contents->imports[0].tableTexts, texts);
    // An import given no table texts reads back with an empty string.
    EXPECT_EQ(contents->imports[1].tableTexts, "");
    EXPECT_TRUE(folder.diagnostics.empty());
  }
  // Table texts that are not what the database says of them: the journal is
  // set aside, not offered.
  std::ofstream(fs::path(path.string() + ".import-0-texts"), std::ios::binary | std::ios::trunc)
      << "\xD5\xC5\xC8\xFC" << std::string(10, '\0');
  // The table-texts side file of import 0 was overwritten above with 14 bytes, the recorded
  // length, but different content, so only a check of the bytes themselves can reject it.
  SqliteJournalStore damaged(folder.dir.Path(), folder.Sink(), Work());
  EXPECT_FALSE(damaged.TakeEarlier());
  ASSERT_EQ(folder.diagnostics.size(), 1u);
  // The one diagnostic names the table text as the reason.
  EXPECT_NE(folder.diagnostics[0].find("table text"), std::string::npos) << folder.diagnostics[0];
}

TEST(SqliteJournal, DeletedWhenNotWanted) {
  Folder folder;
  { SqliteJournalStore(folder.dir.Path(), folder.Sink(), Work()).StartSession(false); }
  // The temporary store above is destroyed at the end of its block and leaves a started session
  // for this store to find.
  SqliteJournalStore store(folder.dir.Path(), folder.Sink(), Work());
  ASSERT_TRUE(store.TakeEarlier());
  // Removes the journal and every file belonging to it, leaving the folder empty.
  store.DeleteEarlier();
  EXPECT_TRUE(folder.Names().empty());
  // A fresh session makes exactly one file ending in .db; any other files it makes have other
  // endings.
  store.StartSession(false);
  const auto names = folder.Names();
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& name) { return name.ends_with(".db"); }),
            1);
}

#ifndef _WIN32
TEST(SqliteJournal, ReadableByTheUserAlone) {
  Folder folder;
  // A folder left open by an older version, and a umask that takes nothing away.
  ::chmod(folder.dir.Path().c_str(), 0755);
  // The umask is process-wide; it is restored before any assertion that could end the test early.
  const mode_t oldMask = ::umask(0);
  SqliteJournalStore store(folder.dir.Path(), folder.Sink(), Work());
  SessionJournal& journal = store.StartSession(false);
  journal.RecordImport(0, "111\n");
  journal.Commit();
  ::umask(oldMask);
  // The database, its write-ahead log and import 0's text must each be 0600 despite the umask of
  // 0.
  for (const char* suffix : {"", "-wal", ".import-0"}) {
    struct stat status {};
    fs::path file = store.SessionPath();
    file += suffix;
    ASSERT_EQ(::stat(file.c_str(), &status), 0) << file;
    EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
  }
  struct stat status {};
  ASSERT_EQ(::stat(folder.dir.Path().c_str(), &status), 0);
  // The folder, opened to 0755 above, is tightened to 0700.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}
#endif

// Writes a database file with the given marks, as another program might.
void WriteDatabase(const fs::path& path, int applicationId, int version) {
  // ASSERT_EQ works here because the helper returns void; a failed open ends only this helper, not
  // the test.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
  const std::string sql = "PRAGMA application_id=" + std::to_string(applicationId) +
                          "; PRAGMA user_version=" + std::to_string(version) +
                          "; CREATE TABLE t(x);";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

struct BadCase {
  const char* name;
  std::function<void(const fs::path&)> make;
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const BadCase& bad, std::ostream* out) { *out << bad.name; }

class BadJournal : public testing::TestWithParam<BadCase> {};

// Each case puts one bad file at a journal name. The test expects it renamed with .bad, its import
// text removed and exactly one diagnostic sent.
TEST_P(BadJournal, IsSetAsideAndNotOffered) {
  Folder folder;
  const fs::path path = folder.dir.Path() / "journal-20260101-000000-00000001.db";
  GetParam().make(path);
  SqliteJournalStore store(folder.dir.Path(), folder.Sink(), Work());
  EXPECT_FALSE(store.TakeEarlier());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(fs::path(path.string() + ".bad")));
  // What belonged to it goes with it.
  EXPECT_FALSE(fs::exists(fs::path(path.string() + ".import-0")));
  EXPECT_EQ(folder.diagnostics.size(), 1u);
  // Set aside once; a later look does not touch it again.
  EXPECT_FALSE(SqliteJournalStore(folder.dir.Path(), folder.Sink(), Work()).TakeEarlier());
  EXPECT_EQ(folder.diagnostics.size(), 1u);
}

// A journal of one import whose text file then gets `change`.
void WriteJournalWithImport(const fs::path& path,
                            const std::function<void(const fs::path& text)>& change) {
  // Writes a real journal through a store with no diagnostics sink, then moves the journal and its
  // import-0 text to path, so that the side file's name still matches the journal's, and then
  // applies change to the text.
  fs::path written;
  {
    SqliteJournalStore store(path.parent_path(), nullptr, Work());
    store.StartSession(false).RecordImport(0, "13800000001\r\n13800000002\r\n");
    written = store.SessionPath();
  }
  // Renamed only after the store has been destroyed.
  fs::rename(written, path);
  const fs::path text = fs::path(written.string() + ".import-0");
  const fs::path moved = fs::path(path.string() + ".import-0");
  fs::rename(text, moved);
  change(moved);
}

const BadCase kBad[] = {
    {"ImportTextMissing",
     [](const fs::path& path) {
       WriteJournalWithImport(path, [](const fs::path& text) { fs::remove(text); });
     }},
    {"ImportTextShort",
     [](const fs::path& path) {
       // Five bytes remain of the 26-byte text.
       WriteJournalWithImport(path, [](const fs::path& text) { fs::resize_file(text, 5); });
     }},
    {"ImportTextChanged",
     [](const fs::path& path) {
       WriteJournalWithImport(path, [](const fs::path& text) {
         std::fstream file(text, std::ios::in | std::ios::out | std::ios::binary);
         // Offset 3 is the first 0 of 13800000001; the size stays the same, so only the content
         // differs.
         file.seekp(3);
         file.put('9');
       });
     }},
    {"Empty", [](const fs::path& path) { std::ofstream(path).flush(); }},
    {"NotADatabase", [](const fs::path& path) { std::ofstream(path) << "13800000000\n"; }},
    {"Foreign", [](const fs::path& path) { WriteDatabase(path, 0x12345678, 1); }},
    {"OtherVersion", [](const fs::path& path) { WriteDatabase(path, 0x42444A31, 99); }},
    {"Damaged",
     [](const fs::path& path) {
       fs::path written;
       {
         SqliteJournalStore store(path.parent_path(), nullptr, Work());
         SessionJournal& journal = store.StartSession(false);
         // Two thousand cells make the database reach past its first page, into the range the junk
         // below overwrites.
         for (int row = 0; row < 2000; ++row) journal.RecordCell(row, StatusColumn, "OK");
         written = store.SessionPath();
       }
       fs::rename(written, path);
       // Scribbles over the tables' pages (page 1 keeps the marks).
       std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
       // Starts at byte 4096 and covers 12288 bytes with 0xA5, leaving the first 4096 bytes
       // untouched.
       file.seekp(4096);
       const std::string junk(3 * 4096, '\xA5');
       file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
     }},
#ifndef _WIN32
    // A sparse file here; a Windows file system may write all of it.
    {"AbsurdSize",
     [](const fs::path& path) {
       std::ofstream(path).flush();
       // One byte over the largest journal the store accepts.
       fs::resize_file(path, SqliteJournalStore::kMaxJournalBytes + 1);
     }},
#endif
};

// Names each instance after its case, for example
// SqliteJournal/BadJournal.IsSetAsideAndNotOffered/Empty.
INSTANTIATE_TEST_SUITE_P(SqliteJournal, BadJournal, testing::ValuesIn(kBad),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SqliteJournal, AnUnwritableFolderGivesNoJournalAndOneDiagnostic) {
  Folder folder;
  // A regular file, so a folder beneath it can never be made.
  const fs::path notAFolder = folder.dir.Write("file", "x");
  SqliteJournalStore store(notAFolder / "journals", folder.Sink(), Work());
  EXPECT_FALSE(store.TakeEarlier());
  // A journal is still handed out, but what is recorded into it is not kept. The whole run sends
  // one diagnostic, not one per record.
  SessionJournal& journal = store.StartSession(false);
  RecordSomeEvents(journal);
  EXPECT_TRUE(store.SessionPath().empty());
  EXPECT_EQ(folder.diagnostics.size(), 1u);
}

#ifndef _WIN32
// A program killed in the middle of its events keeps every event it finished.
TEST(SqliteJournal, AKilledWriterLosesNothingItFinished) {
  Folder folder;
  // The child writes one byte to the pipe after each committed event, and the parent counts the
  // bytes.
  int done[2];
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child never leaves this branch; it ends by the parent's SIGKILL or by _exit.
  if (child == 0) {
    ::close(done[0]);
    // Workers of its own: the parent's are not in the child.
    test::FakeFrontEnd front;
    BackgroundWork work(front);
    SqliteJournalStore store(folder.dir.Path(), nullptr, work);
    SessionJournal& journal = store.StartSession(false);
    journal.RecordImport(0, std::string(100000, '1'));
    journal.Commit();
    for (int row = 0;; ++row) {
      // Each event uses a new row until row 100000, so the number of cells equals place.row + 1.
      journal.RecordCell(row % 100000, StatusColumn, "OK");
      journal.RecordPlace(BatchPlace{row, true, true, {}});
      journal.Commit();
      const char one = 1;
      // The byte is sent only after Commit returns, so every event the parent counts was
      // committed. _exit skips the exit handlers and static destructors the child copied from the
      // parent.
      if (::write(done[1], &one, 1) != 1) ::_exit(1);
    }
  }
  ::close(done[1]);
  constexpr int kEvents = 300;
  int seen = 0;
  char byte;
  while (seen < kEvents && ::read(done[0], &byte, 1) == 1) ++seen;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(done[0]);
  // Checked only after the child has been killed and reaped, so a short count never leaves it
  // running.
  ASSERT_EQ(seen, kEvents);

  SqliteJournalStore store(folder.dir.Path(), folder.Sink(), Work());
  std::optional<JournalContents> contents = store.TakeEarlier();
  ASSERT_TRUE(contents);
  ASSERT_EQ(contents->imports.size(), 1u);
  // The one import of 100000 bytes, committed before the loop began.
  EXPECT_EQ(contents->imports[0].text.size, 100000u);
  // At least the 300 events the parent counted; events committed after the last byte it read may
  // be there as well.
  EXPECT_GE(contents->cells.size(), static_cast<std::size_t>(kEvents));
  EXPECT_GE(contents->place.row, kEvents - 1);
  // An event's two records are one transaction: both there or neither.
  EXPECT_EQ(contents->cells.size(), static_cast<std::size_t>(contents->place.row + 1));
}
#endif

}  // namespace sqlite_journal_test
}  // namespace dialer
