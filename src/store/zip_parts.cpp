/*
 * Reads named parts of a zip archive with minizip, over a FILE* that is already open and owned by
 * this object; the callbacks read, seek, tell and report errors on it, and never write to it or
 * close it. The constructor opens the archive and, when its directory is unreadable or lists more
 * than zipEntries entries, marks it so that Has finds no part. Read inflates one part in 64 KiB
 * chunks into a callback and stops on a stop request, an inflate error, a byte cap or a ratio cap.
 * inflatedTotal_ grows across every Read on the object, so the total cap covers all the parts
 * read.
 */
#include "store/zip_parts.h"

#include <minizip/unzip.h>

#include <cstdio>
#include <vector>

namespace dialer::store {
namespace {

// minizip reads through these, over the FILE* the platform opened: the path
// is never opened again here, so a name in any script works on Windows too.
voidpf ZCALLBACK OpenGiven(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK ReadGiven(voidpf, voidpf stream, void* buffer, uLong size) {
  return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<std::FILE*>(stream)));
}

// Returning 0 reports that nothing was written.
uLong ZCALLBACK WriteNothing(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellGiven(voidpf, voidpf stream) {
#ifdef _WIN32
  const auto at = _ftelli64(static_cast<std::FILE*>(stream));
#else
  const auto at = ftello(static_cast<std::FILE*>(stream));
#endif
  // A failed tell, -1, becomes the all-ones ZPOS64_T.
  return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
}

// minizip's origins are mapped to stdio's whence; the result is 0 on success and nonzero on
// failure, as the stdio call returns it.
long ZCALLBACK SeekGiven(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  int whence = SEEK_SET;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) whence = SEEK_CUR;
  if (origin == ZLIB_FILEFUNC_SEEK_END) whence = SEEK_END;
#ifdef _WIN32
  return _fseeki64(static_cast<std::FILE*>(stream), static_cast<__int64>(offset), whence);
#else
  return fseeko(static_cast<std::FILE*>(stream), static_cast<off_t>(offset), whence);
#endif
}

// The handle stays ours: ZipParts closes it.
int ZCALLBACK CloseNothing(voidpf, voidpf) { return 0; }

int ZCALLBACK ErrorGiven(voidpf, voidpf stream) {
  return std::ferror(static_cast<std::FILE*>(stream));
}

// Passed to unzLocateFile as its case-sensitivity argument.
constexpr int kIgnoreCase = 2;

}  // namespace

ZipParts::ZipParts(FileHandle file, const XlsxLimits& limits)
    : file_(std::move(file)), limits_(limits) {
  if (!file_) return;
  zlib_filefunc64_def functions = {};
  functions.zopen64_file = OpenGiven;
  functions.zread_file = ReadGiven;
  functions.zwrite_file = WriteNothing;
  functions.ztell64_file = TellGiven;
  functions.zseek64_file = SeekGiven;
  functions.zclose_file = CloseNothing;
  functions.zerror_file = ErrorGiven;
  functions.opaque = file_.get();
  // The empty name reaches OpenGiven, which ignores it and hands back the FILE* in opaque.
  zip_ = unzOpen2_64("", &functions);
  if (zip_ == nullptr) return;
  unz_global_info64 info = {};
  // An unreadable directory is treated the same as an oversized one, so every Read then reports
  // the part as not in the archive.
  if (unzGetGlobalInfo64(zip_, &info) != UNZ_OK || info.number_entry > limits_.zipEntries)
    tooManyEntries_ = true;
}

ZipParts::~ZipParts() {
  if (zip_ != nullptr) unzClose(zip_);
}

// A successful unzLocateFile also makes that entry the current one, which DeclaredSize and Read
// then query and open.
bool ZipParts::Has(const std::string& name) {
  return !tooManyEntries_ && unzLocateFile(zip_, name.c_str(), kIgnoreCase) == UNZ_OK;
}

// 0 both for an absent part and for an empty one; the figure is the directory's claim, not what
// the part inflates to.
std::uint64_t ZipParts::DeclaredSize(const std::string& name) {
  unz_file_info64 info = {};
  if (!Has(name) ||
      unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return 0;
  return info.uncompressed_size;
}

PartFailure ZipParts::Read(const std::string& name,
                           const std::function<bool(std::string_view)>& chunk,
                           const std::stop_token& stop) {
  if (!Has(name)) return {TableError::kDamaged, name + ": not in the archive"};
  unz_file_info64 info = {};
  if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return {TableError::kDamaged, name + ": unreadable directory entry"};
  // Bit 0 of the entry's general-purpose flag marks it as encrypted.
  if ((info.flag & 1) != 0) return {TableError::kEncrypted, name + ": encrypted entry"};
  if (unzOpenCurrentFile(zip_) != UNZ_OK)
    return {TableError::kDamaged, name + ": cannot be inflated"};

  PartFailure outcome;
  std::vector<char> buffer(std::size_t{1} << 16);
  std::uint64_t inflated = 0;
  for (;;) {
    if (stop.stop_requested()) {
      outcome = {TableError::kStopped, {}};
      break;
    }
    const int got = unzReadCurrentFile(zip_, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) {
      outcome = {TableError::kDamaged,
                 name + ": inflating failed (minizip " + std::to_string(got) + ")"};
      break;
    }
    if (got == 0) break;
    // Both counts grow before the caps are checked, so a chunk that goes over a cap never reaches
    // the callback.
    inflated += static_cast<unsigned>(got);
    inflatedTotal_ += static_cast<unsigned>(got);
    if (inflated > limits_.partBytes || inflatedTotal_ > limits_.totalBytes) {
      outcome = {TableError::kTooLarge,
                 name + ": inflates past " + std::to_string(inflated) + " bytes"};
      break;
    }
    // Dividing avoids overflowing a product. With ratio 400 and 10,000 compressed bytes, a part
    // fails once it is past 1 MiB and inflated/400 exceeds 10,000, that is at 4,000,400 bytes; a
    // part that stays under ratioFloor is never checked.
    if (inflated > limits_.ratioFloor && inflated / limits_.ratio > info.compressed_size) {
      outcome = {TableError::kTooLarge, name + ": inflates over " + std::to_string(limits_.ratio) +
                                            " times its compressed size"};
      break;
    }
    // A callback that returns false ends the read with no failure.
    if (!chunk(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) break;
  }
  // The CRC is checked only when the part was read to its end.
  const int closed = unzCloseCurrentFile(zip_);
  // An earlier failure or stop is kept as it is; close errors other than a CRC mismatch are not
  // reported.
  if (outcome.failure == TableError::kNone && closed == UNZ_CRCERROR)
    outcome = {TableError::kDamaged, name + ": CRC mismatch"};
  return outcome;
}

}  // namespace dialer::store
