#include "core/import/text_read.h"

#include <utility>

namespace dialer {

TextRead ReadText(const std::filesystem::path& path, const FileOpener& open,
                  const Utf16ToGbkFunction& toGbk, std::shared_ptr<ImportProgress> progress,
                  std::stop_token stop) {
  const ReadProgress told = [&progress, &stop](std::uint64_t done, std::uint64_t total) {
    if (progress) progress->Tell(done, total);
    return !stop.stop_requested();
  };
  NumberText text = ReadNumberFile(path, open, toGbk, kReadPieceBytes, told);
  TextRead read;
  if (stop.stop_requested()) return read;
  read.end = text.end;
  read.lined = RowStore::FindLines(std::move(text));
  return read;
}

}  // namespace dialer
