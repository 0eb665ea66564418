// Writing the results to a file, as the program asks a store beside the
// front ends to do it. The program decides what is written; the writer only
// lays it out as the format wants and keeps the file safe.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>

#include "core/export/results_table.h"

namespace dialer {

enum class ExportFormat { Xlsx, Csv };

enum class ExportFailure {
  None,
  Stopped,  // the program ended first
  NoPermission,
  DiskFull,
  FileInUse,  // another program holds the file open (Excel on Windows)
  NoFolder,
  Other,
};

struct ExportOutcome {
  ExportFailure failure = ExportFailure::None;
  // For the diagnostics: what failed, in the system's words. UTF-8, like the
  // paths in it.
  std::string detail;
};

class ResultsWriter {
 public:
  virtual ~ResultsWriter() = default;
  // Writes the table to a temporary file beside `path` and puts it in the
  // place of `path` only when whole: an older file there survives any
  // failure, and no temporary file is left behind. Runs on a worker thread;
  // gives up soon after a stop is requested.
  virtual ExportOutcome Write(const ResultsTable& table, const std::filesystem::path& path,
                              ExportFormat format, std::stop_token stop) = 0;
};

}  // namespace dialer
