/*
 * Puts a SQLite file system between SQLite and the default one found at construction, so that a
 * test can choose a sync point at which the power goes. Each open file is a File, and the lower
 * VFS's file object sits in the same block right after it. Every write goes on to the real file
 * and is noted as that file's latest unsynced write. Each sync, whether from SQLite or from the
 * journal's own WriteNew and Sync, copies the file's whole contents into images_ and counts one
 * sync point. When the count reaches the chosen point, CutNow builds disk_ from the images and may
 * tear the last write; from then on the reads, writes, syncs, locks, opens, deletes and access
 * checks fail. The global current ties SQLite's C callbacks to the one PowerCut alive, and
 * PutDiskInPlace later writes disk_ back over the folder.
 */
#include "power_cut_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "store/journal_files.h"

namespace dialer::test {
namespace {

namespace fs = std::filesystem;

// The one live PowerCut, set by the constructor and cleared by the destructor; the callbacks use
// it without a null check.
PowerCut* current = nullptr;
// The default VFS found before this one was registered; every call that is not intercepted is
// forwarded to it.
sqlite3_vfs* below = nullptr;
// Filled in by the constructor and kept by SQLite as a pointer while it is registered, so it has
// static storage.
sqlite3_vfs vfs;

// A file of the VFS below, wrapped.
struct File {
  // First member, so the sqlite3_file pointer SQLite passes in is also the File's address, which
  // Of relies on.
  sqlite3_file base;
  // The bare file name, the key of every map in PowerCut; built by placement new in Open because
  // SQLite hands over raw memory, and destroyed by hand in Close.
  std::string name;
  // The lower VFS's file object lives directly after File in the szOsFile bytes SQLite allocates,
  // which is why the constructor adds below->szOsFile to sizeof(File).
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File& Of(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }

// Only the last path component is kept, so two files of the same name in different folders would
// share one entry.
std::string NameOf(const char* path) { return fs::path(path).filename().string(); }

// Reads through the lower VFS, without the cut check, in pieces of at most 16 MiB because xRead
// takes an int count: a 17 MiB file is read as 16 MiB at offset 0, then 1 MiB at offset 16 MiB. A
// read error or an empty file gives an empty string.
std::string ReadAll(sqlite3_file* file) {
  sqlite3_int64 size = 0;
  if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size <= 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (sqlite3_int64 at = 0; at < size;) {
    const int chunk = static_cast<int>(std::min<sqlite3_int64>(size - at, 1 << 24));
    if (file->pMethods->xRead(file, bytes.data() + at, chunk, at) != SQLITE_OK) return {};
    at += chunk;
  }
  return bytes;
}

// A missing or unreadable file gives an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Off() { return current->IsCut(); }

// SQLite calls this only when pMethods is set, and Open sets it only after the name exists, so the
// string is always constructed here.
int Close(sqlite3_file* file) {
  File& self = Of(file);
  const int result = self.real()->pMethods->xClose(self.real());
  self.name.~basic_string();
  return result;
}
int Read(sqlite3_file* file, void* to, int size, sqlite3_int64 offset) {
  if (Off()) return SQLITE_IOERR_READ;
  return Of(file).real()->pMethods->xRead(Of(file).real(), to, size, offset);
}
// The bytes reach the real file at once; Wrote only notes them as the file's latest unsynced write
// and refuses after the cut.
int WriteAt(sqlite3_file* file, const void* from, int size, sqlite3_int64 offset) {
  File& self = Of(file);
  if (!current->Wrote(self.name, offset, size)) return SQLITE_IOERR_WRITE;
  return self.real()->pMethods->xWrite(self.real(), from, size, offset);
}
// Noted as a zero-length write at the new size: the file counts as unsynced, but CutNow never
// tears a write of size 0.
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  File& self = Of(file);
  if (!current->Wrote(self.name, size, 0)) return SQLITE_IOERR_TRUNCATE;
  return self.real()->pMethods->xTruncate(self.real(), size);
}
// Reaching the chosen sync point makes Synced return false, so SQLite sees that very sync fail.
int SyncFile(sqlite3_file* file, int) {
  File& self = Of(file);
  // The disk holds what the file holds now; the real sync is not needed.
  return current->Synced(self.name, ReadAll(self.real())) ? SQLITE_OK : SQLITE_IOERR_FSYNC;
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  if (Off()) return SQLITE_IOERR_FSTAT;
  return Of(file).real()->pMethods->xFileSize(Of(file).real(), size);
}
int Lock(sqlite3_file* file, int level) {
  if (Off()) return SQLITE_IOERR_LOCK;
  return Of(file).real()->pMethods->xLock(Of(file).real(), level);
}
int Unlock(sqlite3_file* file, int level) {
  return Of(file).real()->pMethods->xUnlock(Of(file).real(), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
  if (Off()) return SQLITE_IOERR_CHECKRESERVEDLOCK;
  return Of(file).real()->pMethods->xCheckReservedLock(Of(file).real(), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
  if (Off()) return SQLITE_IOERR;
  return Of(file).real()->pMethods->xFileControl(Of(file).real(), op, arg);
}
int SectorSize(sqlite3_file* file) {
  return Of(file).real()->pMethods->xSectorSize(Of(file).real());
}
int DeviceCharacteristics(sqlite3_file* file) {
  // No memory mapping: every write goes through xWrite.
  return Of(file).real()->pMethods->xDeviceCharacteristics(Of(file).real());
}

// The journal keeps its databases in exclusive locking mode, whose log needs
// no shared memory: none is offered.
const sqlite3_io_methods kMethods = {1,
                                     Close,
                                     Read,
                                     WriteAt,
                                     Truncate,
                                     SyncFile,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

// SQLite calls xClose whenever pMethods is non-null after xOpen, even on failure, so it is cleared
// first and set only once the name is built. A null path, which SQLite passes for files it names
// itself, is refused.
int Open(sqlite3_vfs*, sqlite3_filename path, sqlite3_file* file, int flags, int* outFlags) {
  File& self = Of(file);
  self.base.pMethods = nullptr;
  if (Off() || path == nullptr) return SQLITE_CANTOPEN;
  const int result = below->xOpen(below, path, self.real(), flags, outFlags);
  if (result != SQLITE_OK) return result;
  new (&self.name) std::string(NameOf(path));
  // An existing image is kept, so reopening a written file does not make its unsynced bytes look
  // synced; a file seen for the first time counts as synced as it stands.
  current->Opened(self.name, ReadAll(self.real()));
  self.base.pMethods = &kMethods;
  return SQLITE_OK;
}
// The image and pending write are forgotten before the real delete; CutNow, which lists the
// folder, then has nothing for the file.
int Delete(sqlite3_vfs*, const char* path, int syncFolder) {
  if (Off()) return SQLITE_IOERR_DELETE;
  current->Deleted(NameOf(path));
  return below->xDelete(below, path, syncFolder);
}
int Access(sqlite3_vfs*, const char* path, int flags, int* out) {
  if (Off()) return SQLITE_IOERR_ACCESS;
  return below->xAccess(below, path, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* path, int size, char* out) {
  return below->xFullPathname(below, path, size, out);
}
int Randomness(sqlite3_vfs*, int size, char* out) { return below->xRandomness(below, size, out); }
int Sleep(sqlite3_vfs*, int micros) { return below->xSleep(below, micros); }
int CurrentTime(sqlite3_vfs*, double* now) { return below->xCurrentTime(below, now); }
int LastError(sqlite3_vfs*, int size, char* out) { return below->xGetLastError(below, size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
  return below->xCurrentTimeInt64(below, now);
}

}  // namespace

// Registered as the default, it applies only to connections opened after construction.
PowerCut::PowerCut(fs::path folder, std::chrono::milliseconds logSyncPeriod)
    : folder_(std::move(folder)), period_(logSyncPeriod) {
  if (current != nullptr) throw std::logic_error("one power cut at a time");
  sqlite3_initialize();
  // Looked up before registering, so that below is the previous default and not this VFS.
  below = sqlite3_vfs_find(nullptr);
  vfs = sqlite3_vfs{};
  // Version 2 adds xCurrentTimeInt64; later members stay null from the zeroing above.
  vfs.iVersion = 2;
  vfs.szOsFile = static_cast<int>(sizeof(File)) + below->szOsFile;
  vfs.mxPathname = below->mxPathname;
  vfs.zName = "power-cut";
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  vfs.xAccess = Access;
  vfs.xFullPathname = FullPathname;
  vfs.xRandomness = Randomness;
  vfs.xSleep = Sleep;
  vfs.xCurrentTime = CurrentTime;
  vfs.xGetLastError = LastError;
  vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  current = this;
  before_ = below;
  // The 1 makes it the default, so connections that name no VFS go through it.
  sqlite3_vfs_register(&vfs, 1);
}

PowerCut::~PowerCut() {
  sqlite3_vfs_unregister(&vfs);
  sqlite3_vfs_register(before_, 1);
  current = nullptr;
}

// The start value 0 never matches, because the first sync point counted is 1.
void PowerCut::CutAt(int at, Loss loss) {
  const std::lock_guard lock(mutex_);
  cutAt_ = at;
  loss_ = loss;
}

int PowerCut::SyncPoints() const {
  const std::lock_guard lock(mutex_);
  return syncPoints_;
}

int PowerCut::LogSyncs() const {
  const std::lock_guard lock(mutex_);
  return logSyncs_;
}

bool PowerCut::IsCut() const {
  const std::lock_guard lock(mutex_);
  return cut_;
}

// A cut counts as synced, so waiting ends once the power is gone.
bool PowerCut::AllSynced() const {
  const std::lock_guard lock(mutex_);
  return cut_ || unsynced_.empty();
}

// Woken by each Synced, with the predicate rechecked under the lock; false means the limit passed
// with writes still pending.
bool PowerCut::WaitUntilSynced(std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  return synced_.wait_for(lock, limit, [this] { return cut_ || unsynced_.empty(); });
}

// Only the latest write per file is kept; writes_ numbers the writes across all files so that
// CutNow can find the one issued last.
bool PowerCut::Wrote(const std::string& name, std::int64_t offset, std::int64_t size) {
  const std::lock_guard lock(mutex_);
  if (cut_) return false;
  unsynced_[name] = Write{offset, size, ++writes_};
  return true;
}

void PowerCut::Opened(const std::string& name, std::string contents) {
  const std::lock_guard lock(mutex_);
  // A file there before, or made without SQLite: as it is now.
  images_.try_emplace(name, std::move(contents));
}

void PowerCut::Deleted(const std::string& name) {
  const std::lock_guard lock(mutex_);
  images_.erase(name);
  unsynced_.erase(name);
}

// Each sync of any file counts one point. Example: after CutAt(3, ...), the first two syncs store
// their images and the third cuts instead, so its contents never reach disk_.
bool PowerCut::Synced(const std::string& name, std::string contents) {
  {
    const std::lock_guard lock(mutex_);
    if (cut_) return false;
    if (++syncPoints_ == cutAt_) {
      CutNow();
    } else {
      images_[name] = std::move(contents);
      unsynced_.erase(name);
      // Syncs of SQLite's write-ahead log, whose name ends in -wal.
      if (name.ends_with("-wal")) ++logSyncs_;
    }
  }
  synced_.notify_all();
  return !IsCut();
}

// Called from Synced with the mutex held. Each file now in the folder gets its last image, or its
// current bytes if this VFS never saw it.
void PowerCut::CutNow() {
  cut_ = true;
  std::error_code error;
  // A folder that cannot be listed ends the loop quietly.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const auto image = images_.find(name);
    disk_[name] = image != images_.end() ? image->second : ReadAll(it->path());
  }
  if (loss_ != Loss::TornSector) return;
  // The write issued last and not synced: the first half of its last sector
  // reached the disk.
  const std::pair<const std::string, Write>* last = nullptr;
  for (const auto& entry : unsynced_)
    if (last == nullptr || entry.second.order > last->second.order) last = &entry;
  if (last == nullptr || last->second.size == 0 || !disk_.contains(last->first)) return;
  const std::int64_t end = last->second.offset + last->second.size;
  // The start of the 512-byte sector holding the write's last byte, but not before the write
  // itself. Example: offset 1000 and size 100 give end 1100, sector 1024 and kept 38, so bytes
  // 1024 to 1061 of the current file replace those of the image.
  const std::int64_t sector = std::max(last->second.offset, (end - 1) / 512 * 512);
  const std::int64_t kept = std::max<std::int64_t>(1, (end - sector) / 2);
  const std::string now = ReadAll(folder_ / last->first);
  // A file truncated since then to below the torn range is left as its image.
  if (static_cast<std::int64_t>(now.size()) < sector + kept) return;
  std::string& torn = disk_[last->first];
  // An image shorter than the torn range is padded with zero bytes up to it.
  if (static_cast<std::int64_t>(torn.size()) < sector + kept)
    torn.resize(static_cast<std::size_t>(sector + kept), '\0');
  torn.replace(static_cast<std::size_t>(sector), static_cast<std::size_t>(kept), now,
               static_cast<std::size_t>(sector), static_cast<std::size_t>(kept));
}

// Counts as a write of the whole file at offset 0, so it can be the torn write; its image is
// emptied before the real file is written.
bool PowerCut::WriteNew(const fs::path& path, std::string_view bytes) {
  const std::string name = path.filename().string();
  {
    const std::lock_guard lock(mutex_);
    if (cut_) return false;
    // Not on the disk at all before its sync.
    images_[name].clear();
    unsynced_[name] = Write{0, static_cast<std::int64_t>(bytes.size()), ++writes_};
  }
  return journal_files::WritePrivateFile(path, bytes);
}

// The file's current contents become its image through the same sync-point counting as SQLite's
// syncs.
bool PowerCut::Sync(const fs::path& path) {
  return Synced(path.filename().string(), ReadAll(path));
}

// Removes each entry of the folder, ignoring failures, then writes every disk_ entry back; before
// a cut disk_ is empty and so nothing is written.
void PowerCut::PutDiskInPlace() const {
  const std::lock_guard lock(mutex_);
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder_)) fs::remove(entry.path(), ignored);
  for (const auto& [name, bytes] : disk_) {
    std::ofstream out(folder_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

}  // namespace dialer::test
