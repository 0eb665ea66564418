// The program's data folder holds customers' numbers (the journal, 免打扰.txt,
// the import texts): it and every file the program writes there are the
// user's alone, whatever the umask, and a folder or file an older version
// left open to others is closed at start.
//
// POSIX modes only: on Windows the folder lies in the user's own profile,
// which other users cannot read, so there these calls only make and open.
#pragma once

#include <cstdio>
#include <filesystem>

namespace dialer::store {

// Makes the folder (and those above it) when missing; the folder made 0700
// and every file directly in it 0600. False when it is not a folder after.
bool MakePrivateFolder(const std::filesystem::path& folder);

enum class PrivateOpen {
  kAppend,     // made when missing, written at its end
  kReplace,    // made when missing, emptied when not
  kCreateNew,  // made; fails when the file exists
};

// Opens the file for writing (binary), 0600 whether it was made now or not;
// null (errno set) on failure.
std::FILE* OpenPrivateFile(const std::filesystem::path& path, PrivateOpen how);

}  // namespace dialer::store
