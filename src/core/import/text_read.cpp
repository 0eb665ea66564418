/*
 * Runs ReadNumberFile and FindLines on a worker, reporting progress through one callback and
 * catching out-of-memory for the event thread.
 */
#include "core/import/text_read.h"

#include <new>
#include <utility>

namespace dialer {

TextRead ReadText(const std::filesystem::path& path, const FileOpener& open,
                  const Utf16ToGbkFunction& toGbk, std::shared_ptr<ImportProgress> progress,
                  std::stop_token stop) {
  const ReadProgress told = [&progress, &stop](std::uint64_t done, std::uint64_t total) {
    if (progress) progress->Tell(done, total);
    return !stop.stop_requested();
  };
  TextRead read;
  try {
    NumberText text = ReadNumberFile(path, open, toGbk, kReadPieceBytes, told);
    // A stop seen after the read returns the empty TextRead, so nothing partial is kept.
    if (stop.stop_requested()) return read;
    read.end = text.end;
    read.lined = RowStore::FindLines(std::move(text));
  } catch (const std::bad_alloc&) {
    // Reset first so no half-filled lines outlive the failure.
    read = TextRead();
    read.outOfMemory = std::current_exception();
  }
  return read;
}

}  // namespace dialer
