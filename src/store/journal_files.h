// The import texts of a journal, in plain files beside its database: written
// once, read back whole, checked against the size and hash the database keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/numbers/number_file.h"
#include "core/work/background_work.h"

namespace dialer::journal_files {

// A hash of an import's text, eight bytes at a time: damage to the file shows
// at the restore for no more than a pass over memory at the import.
std::uint64_t TextHash(const char* bytes, std::size_t size);

// Writes the bytes into a new file (or over an old one) readable by the user
// alone. False when not all of them could be written.
bool WritePrivateFile(const std::filesystem::path& path, std::string_view bytes);

// A journal's database and every file beside it (its import texts, SQLite's
// log), removed.
void RemoveJournal(const std::filesystem::path& database);
// The same renamed with `mark` after the database's name ("x.db" becomes
// "x.db.bad", its "x.db-wal" "x.db.bad-wal"), so that nothing takes it for a
// journal again. False when the database itself could not be renamed.
bool RenameJournal(const std::filesystem::path& database, const char* mark);

// Reads a file that must be exactly `size` bytes long into one block; a
// large one in two halves at once, the second on a worker.
bool ReadWholeFile(const std::filesystem::path& path, std::size_t size, ByteBlock& block,
                   BackgroundWork& work);

}  // namespace dialer::journal_files
