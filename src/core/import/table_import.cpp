/*
 * Turns a table reader's rows into list rows. TableImporter, as the reader's TableSink, tries the
 * first row as a header. Otherwise it holds rows back until kColumnGuessRows are in, then guesses
 * the columns from them. Decide replays the held rows through Hand. Hand puts each row's number,
 * name and remark texts into a batch. Flush converts a whole batch to GBK in one call and passes
 * the rows to the ImportedRowSink. Finish must come after the reader is done: it decides on the
 * rows still held, flushes the last batch and returns the summary, which the text builders at the
 * end turn into messages.
 */
#include "core/import/table_import.h"

#include <algorithm>

#include "core/import/import_texts.h"
#include "core/text/gbk.h"
#include "core/text/unicode.h"

namespace dialer {
namespace {

// clang-format off
// 电话、手机、手机号、手机号码、电话号码、号码、联系电话、联系方式、移动电话、phone、mobile、tel、telephone、number
constexpr std::string_view kNumberHeaders[] = {
    "\xE7\x94\xB5\xE8\xAF\x9D",
    "\xE6\x89\x8B\xE6\x9C\xBA",
    "\xE6\x89\x8B\xE6\x9C\xBA\xE5\x8F\xB7",
    "\xE6\x89\x8B\xE6\x9C\xBA\xE5\x8F\xB7\xE7\xA0\x81",
    "\xE7\x94\xB5\xE8\xAF\x9D\xE5\x8F\xB7\xE7\xA0\x81",
    "\xE5\x8F\xB7\xE7\xA0\x81",
    "\xE8\x81\x94\xE7\xB3\xBB\xE7\x94\xB5\xE8\xAF\x9D",
    "\xE8\x81\x94\xE7\xB3\xBB\xE6\x96\xB9\xE5\xBC\x8F",
    "\xE7\xA7\xBB\xE5\x8A\xA8\xE7\x94\xB5\xE8\xAF\x9D",
    "phone",
    "mobile",
    "tel",
    "telephone",
    "number",
};
// 姓名、名字、客户、客户名称、客户姓名、联系人、name
constexpr std::string_view kNameHeaders[] = {
    "\xE5\xA7\x93\xE5\x90\x8D",
    "\xE5\x90\x8D\xE5\xAD\x97",
    "\xE5\xAE\xA2\xE6\x88\xB7",
    "\xE5\xAE\xA2\xE6\x88\xB7\xE5\x90\x8D\xE7\xA7\xB0",
    "\xE5\xAE\xA2\xE6\x88\xB7\xE5\xA7\x93\xE5\x90\x8D",
    "\xE8\x81\x94\xE7\xB3\xBB\xE4\xBA\xBA",
    "name",
};
// 备注、说明、remark、remarks、note、notes、comment
constexpr std::string_view kRemarkHeaders[] = {
    "\xE5\xA4\x87\xE6\xB3\xA8",
    "\xE8\xAF\xB4\xE6\x98\x8E",
    "remark",
    "remarks",
    "note",
    "notes",
    "comment",
};
// clang-format on

bool IsNumberDigit(char c) { return c >= '0' && c <= '9'; }

// A header's word with case and spaces (ASCII, no-break and ideographic)
// taken out.
std::string HeaderKey(std::string_view text) {
  // Each skip advances past the whole multi-byte sequence, so its trailing bytes never reach the
  // key. Only ASCII letters are lowered; other bytes pass unchanged, so " Phone " becomes "phone".
  std::string key;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (text.substr(i, 2) == "\xC2\xA0") {
      ++i;
      continue;
    }
    if (text.substr(i, 3) == "\xE3\x80\x80") {
      i += 2;
      continue;
    }
    key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return key;
}

template <std::size_t N>
bool Names(const std::string_view (&words)[N], std::string_view key) {
  // An exact match only: the key is already lowered and spaceless, and every word in the lists is
  // lowercase with no space.
  return std::find(std::begin(words), std::end(words), key) != std::end(words);
}

// Only ASCII spaces and tabs are trimmed, unlike HeaderKey, which also drops no-break and
// ideographic spaces.
std::string_view TrimmedCell(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::size_t DigitCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), IsNumberDigit));
}

// Inserts a comma wherever a multiple of three digits remains to the right. For 1234567 (7
// digits), at i=1 six remain, giving "1,234,567".
Text CountText(std::uint64_t count) {
  const std::string digits = std::to_string(count);
  Text text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

// With no converter, each UTF-16 unit at or above 0x80 becomes one '?', so a character outside the
// BMP gives two.
Text Utf8ToGbk(std::string_view utf8, const Utf16ToGbkFunction& toGbk) {
  if (IsAsciiText(utf8)) return Text(utf8);
  const std::u16string units = Utf8ToUtf16(utf8);
  if (toGbk) return toGbk(units);
  Text text;
  for (char16_t unit : units) text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  return text;
}

// A phone number written out is far shorter; past this a number is no phone
// number, and writing out 1E+300 would only make a long text.
constexpr std::size_t kLongestWrittenNumber = 40;
// What a spreadsheet's number (a double) keeps exactly.
constexpr std::size_t kExactDigits = 15;

// A number written as [+-]digits[.digits][E[+-]digits] in plain decimal
// notation; false when the text is no such number or too long written out.
bool WriteOut(std::string_view text, std::string& out) {
  // Example "1.38E+10": digits "138", point 1, exponent 10, place 11, integerDigits 11,
  // fractionDigits 0, giving "13800000000". Example "0.05": digits "005", first 2, place 1, giving
  // a lone "0", then ".", then "0" and "5".
  text = TrimmedCell(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string digits;
  std::size_t point = std::string::npos;
  for (; i < text.size(); ++i) {
    if (IsNumberDigit(text[i])) {
      digits.push_back(text[i]);
    } else if (text[i] == '.' && point == std::string::npos) {
      point = digits.size();
    } else {
      break;
    }
  }
  // No digit at all ("", ".", "E5", "+") is no number.
  if (digits.empty()) return false;
  if (point == std::string::npos) point = digits.size();
  long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    const std::size_t start = i;
    for (; i < text.size() && IsNumberDigit(text[i]); ++i)
      exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
    if (i == start) return false;
    if (negativeExponent) exponent = -exponent;
  }
  // Anything left over, such as an inner space or a unit after the digits, makes the text no
  // number.
  if (i != text.size()) return false;
  const std::size_t first = digits.find_first_not_of('0');
  // All-zero digits give "0" whatever the sign or exponent, so "-0.00E5" is "0".
  if (first == std::string::npos) {
    out = "0";
    return true;
  }
  const std::size_t last = digits.find_last_not_of('0');
  // Leading and trailing zeros are not significant: "13800000000" counts 3 digits, while a
  // 16-digit ID fails here and is then treated as rounded.
  if (last - first + 1 > kExactDigits) return false;
  // The point's place among the digits once the exponent has moved it.
  const long place = static_cast<long>(point) + exponent;
  const long firstAt = static_cast<long>(first);
  const long lastAt = static_cast<long>(last);
  const long integerDigits = std::max(place - firstAt, 0L);
  const long fractionDigits = std::max(lastAt + 1 - place, 0L);
  if (static_cast<std::size_t>(integerDigits + fractionDigits) > kLongestWrittenNumber)
    return false;
  out.clear();
  if (negative) out.push_back('-');
  if (integerDigits == 0) out.push_back('0');
  for (long at = firstAt; at < place; ++at)
    out.push_back(at <= lastAt ? digits[static_cast<std::size_t>(at)] : '0');
  if (fractionDigits > 0) {
    out.push_back('.');
    for (long at = place; at <= lastAt; ++at)
      out.push_back(at >= firstAt ? digits[static_cast<std::size_t>(at)] : '0');
  }
  return true;
}

}  // namespace

// Returns false for empty and text cells, and for number cells WriteOut accepts. A number cell
// WriteOut refuses falls through to the rounded case with its trimmed text.
bool NumberCellText(const TableCell& cell, std::string& out) {
  switch (cell.kind) {
    case CellKind::kEmpty:
      out.clear();
      return false;
    case CellKind::kText:
      out.assign(cell.text);
      return false;
    case CellKind::kNumber:
      if (WriteOut(cell.text, out)) return false;
      break;
    case CellKind::kRoundedNumber:
      break;
  }
  out.assign(TrimmedCell(cell.text));
  return true;
}

// The number column is the first cell that names one; name and remark are each the first match
// among the other columns. The header words kept are the trimmed cell texts, not the keys.
TableColumns ColumnsOfHeader(std::span<const TableCell> row) {
  TableColumns columns;
  std::vector<std::string> keys;
  keys.reserve(row.size());
  for (const TableCell& cell : row) keys.push_back(HeaderKey(cell.text));
  for (std::size_t c = 0; c < keys.size() && columns.number == kNoColumn; ++c)
    if (Names(kNumberHeaders, keys[c])) columns.number = c;
  if (columns.number == kNoColumn) return columns;
  columns.header = true;
  for (std::size_t c = 0; c < keys.size(); ++c) {
    if (c == columns.number) continue;
    if (columns.name == kNoColumn && Names(kNameHeaders, keys[c])) columns.name = c;
    if (columns.remark == kNoColumn && Names(kRemarkHeaders, keys[c])) columns.remark = c;
  }
  const auto word = [&row](std::size_t c) {
    return c == kNoColumn ? std::string() : std::string(TrimmedCell(row[c].text));
  };
  columns.numberHeader = word(columns.number);
  columns.nameHeader = word(columns.name);
  columns.remarkHeader = word(columns.remark);
  return columns;
}

// Rows shorter than a column, and empty cells, do not count toward that column. "Most" means
// strictly over half: 6 of 10 non-empty cells qualify, 5 of 10 do not.
TableColumns GuessColumns(std::span<const HeldRow> rows) {
  std::size_t width = 0;
  for (const HeldRow& row : rows) width = std::max(width, row.size());
  TableColumns columns;
  const auto most = [&rows](std::size_t c, auto holds) {
    std::size_t nonEmpty = 0, holding = 0;
    for (const HeldRow& row : rows) {
      if (c >= row.size() || row[c].kind == CellKind::kEmpty) continue;
      ++nonEmpty;
      if (holds(row[c])) ++holding;
    }
    return nonEmpty > 0 && holding * 2 > nonEmpty;
  };
  for (std::size_t c = 0; c < width && columns.number == kNoColumn; ++c)
    if (most(c, [](const HeldCell& cell) {
          return cell.kind == CellKind::kRoundedNumber || DigitCount(cell.text) >= 7;
        }))
      columns.number = c;
  if (columns.number == kNoColumn) return columns;
  for (std::size_t c = 0; c < width && columns.name == kNoColumn; ++c)
    if (c != columns.number &&
        most(c, [](const HeldCell& cell) { return DigitCount(cell.text) == 0; }))
      columns.name = c;
  return columns;
}

// Only the very first row is tried as a header. A header row is neither held nor handed on. A
// first row that is no header counts among the kColumnGuessRows held rows. Held rows are copied
// because the reader's texts last only for this call.
bool TableImporter::Row(std::span<const TableCell> cells) {
  if (decided_) return Hand(cells);
  if (first_) {
    first_ = false;
    TableColumns header = ColumnsOfHeader(cells);
    if (header.number != kNoColumn) return Decide(std::move(header));
  }
  HeldRow& row = held_.emplace_back();
  row.reserve(cells.size());
  for (const TableCell& cell : cells) row.push_back({std::string(cell.text), cell.kind, cell.gbk});
  if (held_.size() == kColumnGuessRows) return Decide(GuessColumns(held_));
  return true;
}

// The held rows are moved out so they can be replayed while held_ starts empty. When there is no
// number column, returning false makes the reader end with kStopped; stoppedHere_ then lets Finish
// keep that as no error, and the summary's number column stays kNoColumn.
bool TableImporter::Decide(TableColumns columns) {
  columns_ = std::move(columns);
  decided_ = true;
  std::vector<HeldRow> held = std::move(held_);
  held_.clear();
  if (columns_.number == kNoColumn) {
    stoppedHere_ = true;
    return false;
  }
  std::vector<TableCell> cells;
  for (const HeldRow& row : held) {
    cells.clear();
    for (const HeldCell& cell : row) cells.push_back({cell.text, cell.kind, cell.gbk});
    if (!Hand(cells)) return false;
  }
  return true;
}

// errorRow is the refused row's file row. With a header and taken_ at 1,048,576, the refused data
// row is file row 1,048,578.
bool TableImporter::Hand(std::span<const TableCell> cells) {
  if (taken_ >= kMaxTableDataRows) {
    summary_.error = TableError::kTooManyRows;
    summary_.errorRow = taken_ + (columns_.header ? 2 : 1);
    stoppedHere_ = true;
    return false;
  }
  ++taken_;
  // A column of kNoColumn, or past a short row's end, reads as an empty cell.
  const auto cell = [cells](std::size_t c) { return c < cells.size() ? cells[c] : TableCell{}; };
  const auto keep = [this](std::string_view text, bool gbk) {
    spans_.push_back({batch_.size(), text.size(), gbk});
    batch_.append(text);
  };
  const TableCell numberCell = cell(columns_.number);
  const bool rounded = NumberCellText(numberCell, number_);
  // A blank number empties name and remark too, yet three texts are still kept, so a batch always
  // holds three texts per row. append copies number_, so it can be reused for the next row.
  const bool blank = TrimmedCell(number_).empty();
  const TableCell name = blank ? TableCell{} : cell(columns_.name);
  const TableCell remark = blank ? TableCell{} : cell(columns_.remark);
  keep(blank ? std::string_view() : std::string_view(number_), numberCell.gbk);
  keep(name.text, name.gbk);
  keep(remark.text, remark.gbk);
  pending_.push_back(!blank && rounded);
  // A batch goes on at 4096 rows or once its texts reach 1 MiB, whichever comes first.
  if (pending_.size() < kBatchRows && batch_.size() < kBatchBytes) return true;
  return Flush();
}

// Rows go on in batches so that the platform converts a batch's texts in one
// call (a call per cell costs more than the rest of the import together).
// Zero never occurs in a cell, so it parts the texts of a batch. The texts
// are decoded into one buffer kept from batch to batch: nothing is made per
// cell.
bool TableImporter::Flush() {
  // Texts already GBK, or pure ASCII, are viewed straight in batch_. Each other text goes into one
  // UTF-16 buffer ended by a zero, and its index is kept, so one conversion serves the whole
  // batch.
  std::u16string& units = units_;
  std::vector<std::size_t>& converted = converted_;
  std::vector<std::string_view>& texts = texts_;
  units.clear();
  converted.clear();
  texts.resize(spans_.size());
  for (std::size_t k = 0; k < spans_.size(); ++k) {
    const std::string_view text = std::string_view(batch_).substr(spans_[k].begin, spans_[k].size);
    texts[k] = text;
    if (spans_[k].gbk || IsAsciiText(text)) continue;
    AppendUtf8AsUtf16(text, units);
    units.push_back(u'\0');
    converted.push_back(k);
  }
  if (!converted.empty()) {
    // Without a converter the units are re-encoded to UTF-8 and every non-ASCII character becomes
    // '?'.
    gbk_ = toGbk_ ? toGbk_(units) : Utf8ToGbk(Utf16ToUtf8(units), nullptr);
    std::size_t at = 0;
    std::size_t k = 0;
    for (; k < converted.size(); ++k) {
      const std::size_t zero = gbk_.find('\0', at);
      if (zero == Text::npos) break;
      texts[converted[k]] = std::string_view(gbk_).substr(at, zero - at);
      at = zero + 1;
    }
    // A converter that did not keep the zeros: one call a text, then.
    if (k < converted.size()) {
      // Reserving up front keeps emplace_back from moving strings that earlier entries of texts
      // already view.
      oneByOne_.clear();
      oneByOne_.reserve(converted.size());
      for (std::size_t c : converted)
        texts[c] = oneByOne_.emplace_back(Utf8ToGbk(texts[c], toGbk_));
    }
  }
  // Texts sit at 3r, 3r+1 and 3r+2 for row r. When the sink refuses a row, errorRow is that row's
  // file row, and the rest of the batch is dropped.
  bool more = true;
  for (std::size_t r = 0; r < pending_.size() && more; ++r) {
    ImportedRow row{texts[3 * r], texts[3 * r + 1], texts[3 * r + 2], pending_[r]};
    ++summary_.rows;
    if (row.badNumber) ++summary_.badNumbers;
    if (!rows_.Row(row)) {
      summary_.error = TableError::kStopped;
      summary_.errorRow = summary_.rows + (columns_.header ? 1 : 0);
      stoppedHere_ = true;
      more = false;
    }
  }
  batch_.clear();
  spans_.clear();
  pending_.clear();
  return more;
}

// A reader error overrides everything except the kStopped this importer caused itself. A table
// shorter than kColumnGuessRows with no header is decided here, on the rows still held.
TableImportSummary TableImporter::Finish(const TableReadResult& read) {
  if (!read.Ok() && !(read.error == TableError::kStopped && stoppedHere_)) {
    summary_.error = read.error;
    summary_.errorRow = read.row;
  } else if (!decided_) {
    Decide(GuessColumns(held_));
  }
  // Rows read before an error are of no use, and a batch is not worth the
  // conversion then.
  if (summary_.error == TableError::kNone && !pending_.empty()) Flush();
  summary_.columns = columns_;
  return summary_;
}

// A column is named by its header word, converted to GBK, when the table has a header, and
// otherwise by its 1-based position.
Text TableImportSummaryText(const TableImportSummary& summary, const Utf16ToGbkFunction& toGbk) {
  const TableColumns& columns = summary.columns;
  const auto column = [&](std::size_t c, std::string_view header) {
    if (columns.header)
      return ConcatText(
          {texts::kImportColumnOpen, Utf8ToGbk(header, toGbk), texts::kImportColumnClose});
    return ConcatText(
        {texts::kImportColumnNumberOpen, std::to_string(c + 1), texts::kImportColumnNumberClose});
  };
  Text text = ConcatText({texts::kImportHead, CountText(summary.rows), texts::kImportRows,
                          column(columns.number, columns.numberHeader)});
  if (columns.name != kNoColumn)
    text += ConcatText({texts::kImportNameFrom, column(columns.name, columns.nameHeader)});
  if (columns.remark != kNoColumn)
    text += ConcatText({texts::kImportRemarkFrom, column(columns.remark, columns.remarkHeader)});
  if (summary.badNumbers > 0)
    text += ConcatText(
        {texts::kImportBadNumbersHead, CountText(summary.badNumbers), texts::kImportBadNumbers});
  return text;
}

Text CannotReadText(std::string_view fileName, TableError error, std::uint64_t row) {
  std::string_view reason;
  // kNone and kStopped share the stopped reason; every other error has its own text.
  switch (error) {
    case TableError::kNone:
    case TableError::kStopped:
      reason = texts::kReasonStopped;
      break;
    case TableError::kCannotOpen:
      reason = texts::kReasonCannotOpen;
      break;
    case TableError::kNotText:
      reason = texts::kReasonNotText;
      break;
    case TableError::kUnclosedQuote:
      reason = texts::kReasonUnclosedQuote;
      break;
    case TableError::kCellTooLong:
      reason = texts::kReasonCellTooLong;
      break;
    case TableError::kRowTooLong:
      reason = texts::kReasonRowTooLong;
      break;
    case TableError::kTooManyRows:
      reason = texts::kReasonTooManyRows;
      break;
    case TableError::kTooManyColumns:
      reason = texts::kReasonTooManyColumns;
      break;
    case TableError::kDamaged:
      reason = texts::kReasonDamaged;
      break;
    case TableError::kEncrypted:
      reason = texts::kReasonEncrypted;
      break;
    case TableError::kTooLarge:
      reason = texts::kReasonTooLarge;
      break;
    case TableError::kForbiddenMarkup:
      reason = texts::kReasonForbiddenMarkup;
      break;
    case TableError::kNoSheet:
      reason = texts::kReasonNoSheet;
      break;
  }
  Text text =
      ConcatText({texts::kCannotRead, texts::kFileOpen, fileName, texts::kFileClose, reason});
  // The row is added only when the error belongs to one, written with grouping commas.
  if (row > 0) text += ConcatText({texts::kRowOpen, CountText(row), texts::kRowClose});
  return text;
}

Text NoNumberColumnText(std::string_view fileName) {
  return ConcatText(
      {texts::kNotImported, texts::kFileOpen, fileName, texts::kFileClose, texts::kNoNumberColumn});
}

}  // namespace dialer
