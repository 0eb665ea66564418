// Files written safely: under a temporary name beside the one chosen, put in
// its place only when whole. The few calls that differ between Linux and
// Windows live here.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/export/results_writer.h"
#include "store/utf8_path.h"

namespace dialer::store {

// A name in the same folder that nothing else uses: the rename stays on one
// volume, and the folder's permissions are the chosen file's.
std::filesystem::path TemporaryBeside(const std::filesystem::path& path);

// Creates the file, failing if it exists; null with the reason on failure.
std::FILE* CreateNewFile(const std::filesystem::path& path, ExportOutcome& outcome);

// Opens an existing file to write it from the start; null (errno set) on
// failure.
std::FILE* OpenForWriting(const std::filesystem::path& path);

// Flushes, syncs to the disk and closes; the reason on failure.
bool FinishFile(std::FILE* file, ExportOutcome& outcome);

// Puts `temporary` in the place of `path`, replacing an older file whole.
bool ReplaceWith(const std::filesystem::path& temporary, const std::filesystem::path& path,
                 ExportOutcome& outcome);

// The failure for the C library's error number, with what failed.
ExportOutcome FailureOfErrno(int error, const std::string& what);

// The folder for a library's own temporary files while it writes `path`:
// that file's folder, as a char* path the C library can open (empty: the
// system's temporary folder).
std::string TemporaryFolderFor(const std::filesystem::path& path);

}  // namespace dialer::store
