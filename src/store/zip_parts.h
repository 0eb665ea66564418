// The parts of a zip archive, inflated a chunk at a time through minizip's
// unzip over a file the platform opened, with the caps that keep a zip bomb
// from filling memory or time.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/import/table_file_reader.h"
#include "store/xlsx_list_reader.h"

namespace dialer::store {

struct PartFailure {
  TableError failure = TableError::kNone;
  std::string detail;
};

class ZipParts {
 public:
  // Takes the file; Opened() is false when it is no readable zip.
  ZipParts(FileHandle file, const XlsxLimits& limits);
  ~ZipParts();
  ZipParts(const ZipParts&) = delete;
  ZipParts& operator=(const ZipParts&) = delete;

  bool Opened() const { return zip_ != nullptr; }
  // The archive's entry count is past the limit (checked on opening).
  bool TooManyEntries() const { return tooManyEntries_; }
  // Part names are compared with case ignored, as the package format wants.
  bool Has(const std::string& name);
  // The size the part's directory entry says it inflates to (0 when it is
  // not there): what a reader's progress is told against, never trusted
  // as a limit.
  std::uint64_t DeclaredSize(const std::string& name);
  // Hands the part's bytes to `chunk` as they inflate; `chunk` returns false
  // to stop early (no failure then).
  PartFailure Read(const std::string& name, const std::function<bool(std::string_view)>& chunk,
                   const std::stop_token& stop);

 private:
  FileHandle file_;
  const XlsxLimits& limits_;
  void* zip_ = nullptr;
  bool tooManyEntries_ = false;
  std::uint64_t inflatedTotal_ = 0;
};

}  // namespace dialer::store
