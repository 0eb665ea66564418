// A number file read and its lines found anywhere (a worker reads a large
// one while the window goes on), for the event thread to record and append.
#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <stop_token>

#include "core/import/table_read.h"
#include "core/numbers/number_file.h"
#include "core/numbers/row_store.h"

namespace dialer {

struct TextRead {
  RowStore::LinedText lined;
  std::size_t end = 0;  // the text's bytes in `lined.bytes`, as the journal keeps them
  // Memory ran out on the worker: thrown again on the event thread, where the
  // program's policy for that applies as to a file read there.
  std::exception_ptr outOfMemory;
};

// ReadNumberFile and FindLines, telling `progress` how far the read has
// come. A stop requested gives nothing. `open` and `toGbk` are called on the
// thread that reads, so they must hold nothing of the front end.
TextRead ReadText(const std::filesystem::path& path, const FileOpener& open,
                  const Utf16ToGbkFunction& toGbk, std::shared_ptr<ImportProgress> progress,
                  std::stop_token stop);

}  // namespace dialer
