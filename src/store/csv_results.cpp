// The .csv layout: UTF-8 with a byte-order mark (so that spreadsheets know
// the encoding), CR LF line ends, and a cell quoted when it holds a comma, a
// quote or a line break, its quotes doubled (RFC 4180). Values are written as
// they are.
#include <cerrno>
#include <memory>
#include <string_view>

#include "store/results_file_writer.h"
#include "store/safe_file.h"

namespace dialer::store {
namespace {

void AppendCell(std::string_view text, std::string& line) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    line += text;
    return;
  }
  line += '"';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

void AppendRow(const ResultRow& row, std::string& line) {
  for (int i = 0; i < kResultColumnCount; ++i) {
    if (i > 0) line += ',';
    AppendCell(row[i].text, line);
  }
  line += "\r\n";
}

}  // namespace

ExportOutcome WriteCsv(const ResultsTable& table, const std::filesystem::path& path,
                       const std::stop_token& stop) {
  ExportOutcome outcome;
  std::FILE* file = OpenForWriting(path);
  if (file == nullptr) return FailureOfErrno(errno, "open " + Utf8Path(path));
  // Lines gather in a buffer of our own and go out in large writes.
  constexpr std::size_t kFlushAt = 1 << 20;
  std::string buffer = "\xEF\xBB\xBF";
  buffer.reserve(kFlushAt + 4096);
  AppendRow(table.Header(), buffer);
  ResultRow row;
  bool failed = false;
  int error = 0;
  const auto flush = [&] {
    if (!failed && std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
      failed = true;
      error = errno;
    }
    buffer.clear();
  };
  for (int i = 0; i < table.RowCount() && !failed; ++i) {
    if ((i & 0xFFF) == 0 && stop.stop_requested()) break;
    table.FillRow(i, row);
    AppendRow(row, buffer);
    if (buffer.size() >= kFlushAt) flush();
  }
  flush();
  if (failed) {
    std::fclose(file);
    return FailureOfErrno(error, "write " + Utf8Path(path));
  }
  FinishFile(file, outcome);
  return outcome;
}

}  // namespace dialer::store
