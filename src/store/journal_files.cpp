// The import texts of a journal, in plain files beside its database.
#include "store/journal_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "core/numbers/file_handle.h"
#include "core/numbers/large_blocks.h"
#include "store/journal_schema.h"
#include "store/private_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dialer::journal_files {

using journal_schema::Beside;
using journal_schema::Utf8Path;

// Mixes eight bytes per step in the machine's native byte order, taken by memcpy, so the value
// depends on the machine's endianness. Seeding with the size makes texts that share a prefix but
// differ in length start apart. Example: for 11 bytes, one word step covers bytes 0 to 7, then
// three byte steps take 8, 9 and 10.
std::uint64_t TextHash(const char* bytes, std::size_t size) {
  constexpr std::uint64_t kPrime = 0x100000001B3ULL;
  std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ size;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    hash = (hash ^ word) * kPrime;
    hash ^= hash >> 29;
  }
  for (; at < size; ++at) hash = (hash ^ static_cast<unsigned char>(bytes[at])) * kPrime;
  return hash;
}

namespace {

// The suffixes of the files beside a journal's database: what follows its
// name ("-wal", ".import-0", ...).
std::vector<std::string> FilesBeside(const std::filesystem::path& database) {
  // Only a name longer than the database's own file name, compared as UTF-8, can match. For
  // "list.db", "list.db-wal" yields "-wal" and "list.db.import-0" yields ".import-0", but
  // "list.dbx" is skipped. A directory error ends the scan and returns what was found so far.
  const std::string stem = Utf8Path(database.filename());
  std::vector<std::string> suffixes;
  std::error_code error;
  for (std::filesystem::directory_iterator it(database.parent_path(), error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = Utf8Path(it->path().filename());
    if (name.size() > stem.size() && name.starts_with(stem) &&
        (name[stem.size()] == '-' || name.compare(stem.size(), 8, ".import-") == 0))
      suffixes.push_back(name.substr(stem.size()));
  }
  return suffixes;
}

}  // namespace

// The side files go first and the database last, and every removal error is ignored.
void RemoveJournal(const std::filesystem::path& database) {
  std::error_code ignored;
  for (const std::string& suffix : FilesBeside(database))
    std::filesystem::remove(Beside(database, suffix.c_str()), ignored);
  std::filesystem::remove(database, ignored);
}

// If the database itself cannot be renamed, nothing else is touched and the result is false.
// Otherwise each side file moves to the marked name with its suffix, except "-shm", which is
// deleted; errors on side files are ignored and the result is still true.
bool RenameJournal(const std::filesystem::path& database, const char* mark) {
  std::error_code error;
  const std::filesystem::path marked = Beside(database, mark);
  std::filesystem::rename(database, marked, error);
  if (error) return false;
  std::error_code ignored;
  for (const std::string& suffix : FilesBeside(database)) {
    if (suffix == "-shm")
      std::filesystem::remove(Beside(database, suffix.c_str()), ignored);
    else
      std::filesystem::rename(Beside(database, suffix.c_str()), Beside(marked, suffix.c_str()),
                              ignored);
  }
  return true;
}

namespace {

// A large text is read in two halves at once, each into its half of the
// block: most of such a read is the system handing out fresh pages and copying
// into them, which two cores do in about half the time. Both halves are plain
// reads into memory the caller owns; nothing of the journal is touched aside.
constexpr std::size_t kSplitReadBytes = 16 << 20;

template <typename ReadRange>
bool ReadInHalves(char* to, std::size_t size, const ReadRange& readRange, BackgroundWork& work) {
  // Anything below 16 MiB is one read. Above that, half is size/2 and the second read takes the
  // remainder. Example: with 33 MiB plus 1 byte, the second read starts at half and carries the
  // odd byte. Both reads must succeed.
  if (size < kSplitReadBytes) return readRange(to, 0, size);
  const std::size_t half = size / 2;
  bool firstRead = false;
  bool secondRead = false;
  work.RunAlongside([&] { secondRead = readRange(to + half, half, size - half); },
                    [&] { firstRead = readRange(to, 0, half); });
  return firstRead && secondRead;
}

}  // namespace

bool WritePrivateFile(const std::filesystem::path& path, std::string_view bytes) {
  // kReplace opens the file fresh, so an older file at that path is overwritten.
  FileHandle file(store::OpenPrivateFile(path, store::PrivateOpen::kReplace));
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // fclose is checked as well, because buffered bytes can still fail to reach the file at close,
  // and both results must hold.
  return std::fclose(file.release()) == 0 && written;
}

#ifdef _WIN32

namespace {

// Each reader has a handle of its own: reads through one synchronous handle
// take turns.
bool ReadRangeOf(const std::filesystem::path& path, char* to, std::size_t offset,
                 std::size_t bytes) {
  // FILE_SHARE_READ lets the other half's reader open its own handle on the same file at the same
  // time.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::size_t at = 0;
  while (at < bytes) {
    const std::uint64_t from = offset + at;
    OVERLAPPED place{};
    // The OVERLAPPED offset positions each read by itself, split into its low and high 32 bits.
    place.Offset = static_cast<DWORD>(from);
    place.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD got = 0;
    // Each request is capped at 64 MiB so that its count fits the DWORD ReadFile takes.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes - at, 64 << 20));
    // A failure or a zero-byte read, which is the end of the file, stops the loop, and the result
    // is then false because fewer than `bytes` arrived.
    if (!ReadFile(file, to + at, wanted, &got, &place) || got == 0) break;
    at += got;
  }
  CloseHandle(file);
  return at == bytes;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::size_t size, ByteBlock& block,
                   BackgroundWork& work) {
  std::error_code error;
  // The file's current size must match the expected one, and an error from file_size also fails.
  if (std::filesystem::file_size(path, error) != size || error) return false;
  // At least one byte is allocated so that an empty file still gets a non-null block.
  block.data.reset(static_cast<char*>(std::malloc(size > 0 ? size : 1)));
  if (!block.data) return false;
  AdviseLargeBlock(block.data.get(), size);
  // size is set before the read, so after a failed read the block still holds the allocation and
  // its size.
  block.size = size;
  return ReadInHalves(
      block.data.get(), size,
      [&path](char* to, std::size_t offset, std::size_t bytes) {
        return ReadRangeOf(path, to, offset, bytes);
      },
      work);
}

#else

namespace {

bool ReadRangeOf(int fd, char* to, std::size_t offset, std::size_t bytes) {
  std::size_t at = 0;
  while (at < bytes) {
    // pread leaves the descriptor's shared position alone, so both halves can read through the one
    // descriptor at once.
    const ssize_t got = ::pread(fd, to + at, bytes - at, static_cast<off_t>(offset + at));
    // An interrupted call is retried. An error or an early end of file (zero bytes) fails the
    // range.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::size_t size, ByteBlock& block,
                   BackgroundWork& work) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  // The size is checked on the same open descriptor that is read, not by path.
  bool ok = ::fstat(fd, &status) == 0 && static_cast<std::size_t>(status.st_size) == size;
  if (ok) {
    block.data.reset(static_cast<char*>(std::malloc(size > 0 ? size : 1)));
    ok = block.data != nullptr;
    if (ok) AdviseLargeBlock(block.data.get(), size);
    // A failed allocation leaves the block's size at zero.
    block.size = ok ? size : 0;
  }
  // The descriptor is closed on every path, including when the size check or the allocation
  // failed.
  ok = ok && ReadInHalves(
                 block.data.get(), size,
                 [fd](char* to, std::size_t offset, std::size_t bytes) {
                   return ReadRangeOf(fd, to, offset, bytes);
                 },
                 work);
  ::close(fd);
  return ok;
}

#endif

}  // namespace dialer::journal_files
