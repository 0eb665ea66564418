/*
 * Supplies the steps of a safe replace and the error mapping they share. A caller takes a name
 * from TemporaryBeside, creates it with CreateNewFile, writes, calls FinishFile to flush, sync and
 * close, then calls ReplaceWith to rename it over the target, removing the temporary on any
 * failure. Each step turns a system error into an ExportFailure and a detail line; Windows builds
 * use its own file calls and error codes, others POSIX calls and errno.
 */
#include "store/safe_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace dialer::store {

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::filesystem::path name = path.filename();
  // Clock ticks reduced modulo 1000000007 plus a process-wide counter, so two calls in one tick
  // still differ: "list.csv" becomes a name of the form "list.csv.<ticks>-<count>.part".
  name += "." + std::to_string(static_cast<unsigned long long>(now) % 1000000007ULL) + "-" +
          std::to_string(counter++) + ".part";
  return path.parent_path() / name;
}

ExportOutcome FailureOfErrno(int error, const std::string& what) {
  ExportOutcome outcome;
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      outcome.failure = ExportFailure::NoPermission;
      break;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      outcome.failure = ExportFailure::DiskFull;
      break;
    case ENOENT:
    case ENOTDIR:
      outcome.failure = ExportFailure::NoFolder;
      break;
    default:
      outcome.failure = ExportFailure::Other;
  }
  // The detail names what failed, then the C library's text for the error number.
  outcome.detail = what + ": " + std::strerror(error);
  return outcome;
}

std::FILE* OpenForWriting(const std::filesystem::path& path) {
#if defined(_WIN32)
  return _wfopen(path.c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

#if defined(_WIN32)

namespace {

ExportOutcome FailureOfWindows(DWORD error, const std::string& what) {
  ExportOutcome outcome;
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      outcome.failure = ExportFailure::FileInUse;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      outcome.failure = ExportFailure::NoPermission;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      outcome.failure = ExportFailure::DiskFull;
      break;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      outcome.failure = ExportFailure::NoFolder;
      break;
    default:
      outcome.failure = ExportFailure::Other;
  }
  outcome.detail = what + ": Windows error " + std::to_string(error);
  return outcome;
}

}  // namespace

std::FILE* CreateNewFile(const std::filesystem::path& path, ExportOutcome& outcome) {
  // CREATE_NEW fails when the name exists, and share mode 0 keeps other programs from opening the
  // file while it is written.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    outcome = FailureOfWindows(GetLastError(), "create " + Utf8Path(path));
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (file == nullptr) {
    // Once _open_osfhandle succeeds the descriptor owns the handle, so only _close may release it;
    // before that, CloseHandle does.
    if (fd < 0)
      CloseHandle(handle);
    else
      _close(fd);
    outcome = ExportOutcome{ExportFailure::Other, "open " + Utf8Path(path)};
  }
  return file;
}

bool FinishFile(std::FILE* file, ExportOutcome& outcome) {
  bool ok = std::fflush(file) == 0;
  // errno and GetLastError are read straight after their calls, before fclose can change them; a
  // flush that ran out of space is reported from errno, any other failure from the Windows code.
  const int error = errno;
  ok = ok && FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
  const DWORD systemError = GetLastError();
  // The stream is closed even after a failure; a close error only fails a call that had succeeded
  // so far.
  if (std::fclose(file) != 0 && ok) ok = false;
  if (!ok)
    outcome =
        error == ENOSPC ? FailureOfErrno(error, "write") : FailureOfWindows(systemError, "write");
  return ok;
}

std::string TemporaryFolderFor(const std::filesystem::path& path) {
  // The C library opens char* names in the ANSI code page: the folder's
  // short name is plain ASCII where the volume keeps short names, else its
  // long one in that code page when every character fits.
  const std::wstring folder = path.parent_path().wstring();
  std::wstring shortName(MAX_PATH, L'\0');
  DWORD length = GetShortPathNameW(folder.c_str(), shortName.data(), MAX_PATH);
  // A result of 0 (failure) or of MAX_PATH and more (buffer too small) falls back to the long
  // name.
  const std::wstring& name = length > 0 && length < MAX_PATH ? shortName.substr(0, length) : folder;
  BOOL lost = FALSE;
  // The first call only measures; lost is set when a character has no form in the ANSI code page,
  // and then the empty result sends the library to the system's temporary folder.
  const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(),
                                        static_cast<int>(name.size()), nullptr, 0, nullptr, &lost);
  if (bytes <= 0 || lost) return {};
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), static_cast<int>(name.size()),
                      narrow.data(), bytes, nullptr, &lost);
  return narrow;
}

bool ReplaceWith(const std::filesystem::path& temporary, const std::filesystem::path& path,
                 ExportOutcome& outcome) {
  // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on the disk.
  if (MoveFileExW(temporary.c_str(), path.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  const DWORD error = GetLastError();
  outcome = FailureOfWindows(error, "replace " + Utf8Path(path));
  // The folder took the temporary file, so a refusal here is the file
  // itself: open in another program (Excel locks what it shows) or
  // read-only.
  if (error == ERROR_ACCESS_DENIED) outcome.failure = ExportFailure::FileInUse;
  return false;
}

#else

std::FILE* CreateNewFile(const std::filesystem::path& path, ExportOutcome& outcome) {
  // O_EXCL fails when the name exists; 0666 leaves the umask to narrow the mode.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    outcome = FailureOfErrno(errno, "create " + path.string());
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    outcome = FailureOfErrno(errno, "open " + path.string());
    ::close(fd);
  }
  return file;
}

bool FinishFile(std::FILE* file, ExportOutcome& outcome) {
  int error = 0;
  // fflush hands the buffer to the system and fsync puts it on the disk; the first error number is
  // kept, and fclose still runs after one.
  if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) error = errno;
  if (std::fclose(file) != 0 && error == 0) error = errno;
  if (error != 0) outcome = FailureOfErrno(error, "write");
  return error == 0;
}

std::string TemporaryFolderFor(const std::filesystem::path& path) {
  return path.parent_path().string();
}

bool ReplaceWith(const std::filesystem::path& temporary, const std::filesystem::path& path,
                 ExportOutcome& outcome) {
  // rename replaces an existing target in one step within one file system, which a name from
  // TemporaryBeside keeps by sharing the target's folder.
  if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  outcome = FailureOfErrno(errno, "replace " + path.string());
  return false;
}

#endif

}  // namespace dialer::store
