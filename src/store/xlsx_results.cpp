// The .xlsx layout through libxlsxwriter: 序号 and 通话秒数 as numbers, every
// other cell as text (so that a phone number keeps its digits and leading
// zeros), the header bold and frozen on every sheet, and a list longer than
// a sheet continued on further sheets. Rows go straight to the library's
// temporary files (constant memory), kept in the destination's folder.
#include <xlsxwriter.h>

#include <cerrno>
#include <string>

#include "store/results_file_writer.h"
#include "store/safe_file.h"

namespace dialer::store {
namespace {

// Widths in characters, for the times "YYYY-MM-DD HH:MM:SS" and numbers of
// up to twenty digits to read whole.
constexpr double kColumnWidths[kResultColumnCount] = {8,  20, 10, 14, 20, 20,
                                                      20, 10, 10, 12, 30, 16};

// Excel refuses a cell of more characters than this.
constexpr std::size_t kMaxCellCharacters = 32767;

// The text cut after its first kMaxCellCharacters characters: a cell Excel
// could not open would cost the whole file.
const char* CellText(const std::string& text, std::string& cut) {
  if (text.size() <= kMaxCellCharacters) return text.c_str();
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters++ == kMaxCellCharacters) {
      cut.assign(text, 0, i);
      return cut.c_str();
    }
  }
  return text.c_str();
}

class Workbook {
 public:
  Workbook(const std::string& path, const std::string& folder) : folder_(folder) {
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder_.empty() ? nullptr : folder_.data();
    book_ = workbook_new_opt(path.c_str(), &options);
    if (book_ != nullptr) {
      bold_ = workbook_add_format(book_);
      format_set_bold(bold_);
    }
  }
  ~Workbook() {
    if (book_ != nullptr) lxw_workbook_free(book_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  bool Opened() const { return book_ != nullptr; }

  lxw_error NewSheet(const ResultRow& header) {
    sheet_ = workbook_add_worksheet(book_, nullptr);
    if (sheet_ == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (int i = 0; i < kResultColumnCount; ++i)
      worksheet_set_column(sheet_, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                           kColumnWidths[i], nullptr);
    worksheet_freeze_panes(sheet_, 1, 0);
    row_ = 0;
    return WriteRow(header, bold_);
  }

  lxw_error WriteRow(const ResultRow& cells, lxw_format* format = nullptr) {
    for (int i = 0; i < kResultColumnCount; ++i) {
      const ResultCell& cell = cells[i];
      lxw_error error = LXW_NO_ERROR;
      const auto column = static_cast<lxw_col_t>(i);
      if (cell.number)
        error =
            worksheet_write_number(sheet_, row_, column, static_cast<double>(*cell.number), format);
      else if (!cell.text.empty())
        error = worksheet_write_string(sheet_, row_, column, CellText(cell.text, cut_), format);
      if (error != LXW_NO_ERROR) return error;
    }
    ++row_;
    return LXW_NO_ERROR;
  }

  // Writes the file; the workbook is gone afterwards either way.
  lxw_error Close() {
    const lxw_error error = workbook_close(book_);
    book_ = nullptr;
    return error;
  }

 private:
  std::string folder_;
  lxw_workbook* book_ = nullptr;
  lxw_format* bold_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_row_t row_ = 0;
  std::string cut_;
};

ExportOutcome LibraryFailure(lxw_error error, int systemError, const std::string& path) {
  const std::string what = std::string("xlsx ") + lxw_strerror(error) + " " + path;
  // The library reports a file it could not make or fill; the system's reason
  // (no space, no permission) is what the user can act on.
  if (systemError != 0) return FailureOfErrno(systemError, what);
  return ExportOutcome{ExportFailure::Other, what};
}

}  // namespace

ExportOutcome WriteXlsx(const ResultsTable& table, const std::filesystem::path& path,
                        const std::stop_token& stop, int rowsPerSheet) {
  const std::string name = Utf8Path(path);
  Workbook book(name, TemporaryFolderFor(path));
  if (!book.Opened()) return ExportOutcome{ExportFailure::Other, "xlsx workbook " + name};
  ResultRow row;
  errno = 0;
  lxw_error error = LXW_NO_ERROR;
  for (int i = 0; i < table.RowCount() && error == LXW_NO_ERROR; ++i) {
    if ((i & 0xFFF) == 0 && stop.stop_requested())
      return ExportOutcome{ExportFailure::Stopped, "stopped"};
    if (i % rowsPerSheet == 0) error = book.NewSheet(table.Header());
    if (error != LXW_NO_ERROR) break;
    table.FillRow(i, row);
    error = book.WriteRow(row);
  }
  if (error == LXW_NO_ERROR && table.RowCount() == 0) error = book.NewSheet(table.Header());
  if (error != LXW_NO_ERROR) return LibraryFailure(error, errno, name);
  errno = 0;
  error = book.Close();
  if (error != LXW_NO_ERROR) return LibraryFailure(error, errno, name);
  return ExportOutcome{};
}

}  // namespace dialer::store
