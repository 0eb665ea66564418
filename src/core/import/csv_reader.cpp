#include "core/import/csv_reader.h"

#include <algorithm>
#include <utility>

#include "core/text/gbk.h"
#include "core/text/unicode.h"

namespace dialer {
namespace {

bool IsCsvDigit(char c) { return c >= '0' && c <= '9'; }

// [+-]digits[.digits]E[+-]digits, with digits on at least one side of the
// point: how a spreadsheet writes a number too wide for its column.
bool IsExponentForm(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsCsvDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsCsvDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0 || i >= text.size() || (text[i] != 'E' && text[i] != 'e')) return false;
  ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t exponentStart = i;
  while (i < text.size() && IsCsvDigit(text[i])) ++i;
  return i > exponentStart && i == text.size();
}

}  // namespace

bool CsvEncodingOfMark(std::string_view start, CsvEncoding& encoding, std::size_t& markSize) {
  if (start.starts_with("\xEF\xBB\xBF")) {
    encoding = CsvEncoding::kUtf8;
    markSize = 3;
  } else if (start.starts_with("\xFF\xFE")) {
    encoding = CsvEncoding::kUtf16Le;
    markSize = 2;
  } else if (start.starts_with("\xFE\xFF")) {
    encoding = CsvEncoding::kUtf16Be;
    markSize = 2;
  } else {
    markSize = 0;
    return false;
  }
  return true;
}

bool Utf8Check::Feed(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  for (std::size_t i = 0; i < size && valid_; ++i) {
    if (needed_ == 0) {
      // Most of a list is ASCII: skip it eight bytes at a time.
      while (i + 8 <= size) {
        std::uint64_t word;
        std::copy_n(b + i, 8, reinterpret_cast<unsigned char*>(&word));
        if (word & 0x8080808080808080ull) break;
        i += 8;
      }
      if (i >= size) break;
      const unsigned byte = b[i];
      if (byte < 0x80) continue;
      lower_ = 0x80;
      upper_ = 0xBF;
      if (byte >= 0xC2 && byte <= 0xDF) {
        needed_ = 1;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        needed_ = 2;
        if (byte == 0xE0) lower_ = 0xA0;
        if (byte == 0xED) upper_ = 0x9F;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        needed_ = 3;
        if (byte == 0xF0) lower_ = 0x90;
        if (byte == 0xF4) upper_ = 0x8F;
      } else {
        valid_ = false;
      }
    } else {
      if (b[i] < lower_ || b[i] > upper_) {
        valid_ = false;
        break;
      }
      lower_ = 0x80;
      upper_ = 0xBF;
      --needed_;
    }
  }
  return valid_;
}

CellKind CsvCellKind(std::string_view& text, std::string& scratch) {
  if (text.size() >= 3 && text.starts_with("=\"") && text.ends_with('"')) {
    // Inside a formula's string a quote is doubled.
    text = text.substr(2, text.size() - 3);
    if (text.find('"') != std::string_view::npos) {
      scratch.clear();
      for (std::size_t i = 0; i < text.size(); ++i) {
        scratch.push_back(text[i]);
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
      }
      text = scratch;
    }
    return text.empty() ? CellKind::kEmpty : CellKind::kText;
  }
  if (text.empty()) return CellKind::kEmpty;
  return IsExponentForm(text) ? CellKind::kRoundedNumber : CellKind::kText;
}

CsvReader::CsvReader(CsvEncoding encoding, const GbkPairsToUtf16Function& decodePairs,
                     TableSink& sink)
    : encoding_(encoding), decodePairs_(decodePairs), sink_(sink) {}

bool CsvReader::Fail(TableError error) {
  if (result_.error == TableError::kNone) {
    result_.error = error;
    result_.row = error == TableError::kUnclosedQuote ? quoteRow_ : result_.rows + 1;
  }
  return false;
}

bool CsvReader::Feed(std::string_view bytes) {
  if (!result_.Ok()) return false;
  if (encoding_ == CsvEncoding::kUtf16Le || encoding_ == CsvEncoding::kUtf16Be) {
    // The text before a zero character is read as any other, then the read
    // fails there.
    const bool zero = !FeedUtf16(bytes);
    const std::string text = std::exchange(utf8_, {});
    return FeedText(text) && (!zero || Fail(TableError::kNotText));
  }
  // GB18030 is parsed as its bytes: no byte of a two- or four-byte
  // character is below 0x30, so none is a quote, a separator or a line end.
  // Its cells are decoded once they are whole (EndRow).
  return FeedText(bytes);
}

bool CsvReader::FeedText(std::string_view bytes) {
  if (!separatorKnown_) {
    head_.append(bytes);
    return DecideSeparator(false) ? Parse(std::exchange(head_, {})) : result_.Ok();
  }
  return Parse(bytes);
}

bool CsvReader::FeedUtf16(std::string_view bytes) {
  const bool little = encoding_ == CsvEncoding::kUtf16Le;
  std::u16string units;
  units.reserve(bytes.size() / 2 + 2);
  if (heldHigh_ != 0) units.push_back(std::exchange(heldHigh_, 0));
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (heldByte_ < 0) {
      heldByte_ = byte;
      continue;
    }
    const auto first = static_cast<unsigned>(heldByte_);
    heldByte_ = -1;
    const auto unit = static_cast<char16_t>(little ? first | byte << 8 : first << 8 | byte);
    if (unit == 0) {
      utf8_ = Utf16ToUtf8(units);
      return false;
    }
    units.push_back(unit);
  }
  // A high surrogate at the end waits for its partner in the next piece.
  if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) {
    heldHigh_ = units.back();
    units.pop_back();
  }
  utf8_ = Utf16ToUtf8(units);
  return true;
}

// The separator is decided on the first line, outside quotes: a comma when
// it has one, else a tab, else a semicolon, else (one column) a comma.
bool CsvReader::DecideSeparator(bool atEnd) {
  std::size_t i = headScanned_;
  bool lineEnded = false;
  for (; i < head_.size(); ++i) {
    const char c = head_[i];
    if (c == '"') headInQuotes_ = !headInQuotes_;
    if (headInQuotes_) continue;
    if (c == '\n' || c == '\r') {
      lineEnded = true;
      break;
    }
    headComma_ |= c == ',';
    headTab_ |= c == '\t';
    headSemicolon_ |= c == ';';
  }
  headScanned_ = i;
  // A first line past a row's limit fails in the parse whatever the
  // separator.
  if (!lineEnded && !atEnd && head_.size() <= kMaxRowBytes) return false;
  separator_ = headComma_ ? ',' : headTab_ ? '\t' : headSemicolon_ ? ';' : ',';
  separatorKnown_ = true;
  return true;
}

bool CsvReader::AddByte(char byte) {
  rowBytes_.push_back(byte);
  return true;
}

bool CsvReader::EndCell() {
  const std::size_t size = rowBytes_.size() - cellBegin_;
  spans_.push_back({cellBegin_, size});
  cellBegin_ = rowBytes_.size();
  if (spans_.size() > kMaxTableColumns) return Fail(TableError::kTooManyColumns);
  return true;
}

std::string_view CsvReader::AppendUtf8(std::u16string_view units) {
  const std::size_t begin = converted_.size();
  converted_ += Utf16ToUtf8(units);
  // Not null even when empty: the caller tells a decoded text by it.
  return std::string_view(converted_.data() + begin, converted_.size() - begin);
}

bool IsPairedGbk(std::string_view text) {
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (b[i] < 0x80) continue;
    if (!IsGbkLeadByte(b[i]) || i + 1 == size || !IsGbkTrailByte(b[i + 1])) return false;
    ++i;
  }
  return true;
}

bool CsvReader::EndRow() {
  if (result_.rows >= kMaxTableRows) return Fail(TableError::kTooManyRows);
  std::vector<Piece>& pieces = pieces_;
  pieces.clear();
  converted_.clear();
  for (const CellSpan& span : spans_) {
    std::string_view text(rowBytes_.data() + span.begin, span.size);
    bool inConverted = false;
    bool gbk = false;
    if (!IsAsciiText(text)) {
      // Text this reader decoded is well-formed; a UTF-8 file's own bytes are
      // only when the whole file was seen to be. A GBK cell goes to the list
      // as it stands; the first row is read as UTF-8, as a header's words are
      // matched, and so is a cell with what GBK has not (a four-byte
      // character, a byte that starts no pair).
      std::string_view decoded;
      if (encoding_ == CsvEncoding::kGb18030) {
        gbk = result_.rows > 0 && IsPairedGbk(text);
        if (!gbk) decoded = AppendUtf8(Gb18030ToUtf16(text, decodePairs_));
      } else if (encoding_ == CsvEncoding::kUtf8 && !IsValidUtf8(text)) {
        decoded = AppendUtf8(Utf8ToUtf16(text));
      }
      if (decoded.data() != nullptr) {
        text = decoded;
        inConverted = true;
      }
    }
    const CellKind kind = CsvCellKind(text, scratch_);
    if (text.data() == scratch_.data() && !scratch_.empty()) {
      const std::size_t begin = converted_.size();
      converted_ += scratch_;
      pieces.push_back({true, gbk, begin, scratch_.size(), kind});
      continue;
    }
    const char* base = inConverted ? converted_.data() : rowBytes_.data();
    pieces.push_back(
        {inConverted, gbk, static_cast<std::size_t>(text.data() - base), text.size(), kind});
  }
  cells_.clear();
  for (const Piece& piece : pieces)
    cells_.push_back(
        {std::string_view(piece.converted ? converted_ : rowBytes_).substr(piece.begin, piece.size),
         piece.kind, piece.gbk});
  ++result_.rows;
  const bool more = sink_.Row(cells_);
  rowBytes_.clear();
  spans_.clear();
  cellBegin_ = 0;
  return more || Fail(TableError::kStopped);
}

bool CsvReader::Parse(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const char separator = separator_;
  const auto cellFull = [this] {
    if (rowBytes_.size() - cellBegin_ > kMaxCellBytes) return Fail(TableError::kCellTooLong);
    if (rowBytes_.size() > kMaxRowBytes) return Fail(TableError::kRowTooLong);
    return true;
  };
  while (p < end) {
    switch (state_) {
      case State::kAfterCr:
        state_ = State::kCellStart;
        if (*p == '\n') {
          ++p;
          continue;
        }
        [[fallthrough]];
      case State::kCellStart: {
        const char c = *p;
        if (c == '"') {
          quoteRow_ = result_.rows + 1;
          state_ = State::kQuoted;
          ++p;
          continue;
        }
        state_ = State::kUnquoted;
        continue;
      }
      case State::kUnquoted: {
        const char* run = p;
        while (run < end && *run != separator && *run != '\n' && *run != '\r' && *run != '\0')
          ++run;
        rowBytes_.append(p, run);
        if (!cellFull()) return false;
        p = run;
        if (p == end) break;
        const char c = *p++;
        if (c == '\0') return Fail(TableError::kNotText);
        if (!EndCell()) return false;
        if (c == separator) {
          state_ = State::kCellStart;
        } else {
          state_ = c == '\r' ? State::kAfterCr : State::kCellStart;
          if (!EndRow()) return false;
        }
        continue;
      }
      case State::kQuoted: {
        const char* run = p;
        while (run < end && *run != '"' && *run != '\0') ++run;
        rowBytes_.append(p, run);
        if (!cellFull()) return false;
        p = run;
        if (p == end) break;
        if (*p++ == '\0') return Fail(TableError::kNotText);
        state_ = State::kQuoteInQuoted;
        continue;
      }
      case State::kQuoteInQuoted: {
        const char c = *p;
        if (c == '"') {
          AddByte('"');
          if (!cellFull()) return false;
          state_ = State::kQuoted;
          ++p;
        } else {
          // Text after the closing quote belongs to the cell, as spreadsheets
          // read it.
          state_ = State::kUnquoted;
        }
        continue;
      }
    }
  }
  return true;
}

TableReadResult CsvReader::Finish() {
  if (result_.Ok() && !separatorKnown_) {
    DecideSeparator(true);
    Parse(std::exchange(head_, {}));
  }
  if (result_.Ok()) {
    if (heldHigh_ != 0) {
      heldHigh_ = 0;
      Parse("\xEF\xBF\xBD");
    }
    switch (state_) {
      case State::kQuoted:
        Fail(TableError::kUnclosedQuote);
        break;
      case State::kUnquoted:
      case State::kQuoteInQuoted:
        if (EndCell()) EndRow();
        break;
      case State::kCellStart:
        // A separator last on the line leaves one more, empty, cell.
        if (!spans_.empty() && EndCell()) EndRow();
        break;
      case State::kAfterCr:
        break;
    }
  }
  return result_;
}

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;

// `total` is the file's size (0: unknown); the sink is told how far the
// reading pass has come, a block at a time.
template <typename ReadBlock, typename Rewind>
TableReadResult ReadCsv(ReadBlock readBlock, Rewind rewind, std::uint64_t total,
                        const GbkPairsToUtf16Function& decodePairs, TableSink& sink) {
  std::string block(kBlockBytes, '\0');
  std::size_t size = 0;
  if (!readBlock(block, size)) return {TableError::kCannotOpen};
  CsvEncoding encoding = CsvEncoding::kUtf8;
  std::size_t markSize = 0;
  if (!CsvEncodingOfMark(std::string_view(block.data(), size), encoding, markSize)) {
    Utf8Check check;
    while (size > 0 && check.Feed(std::string_view(block.data(), size)))
      if (!readBlock(block, size)) return {TableError::kCannotOpen};
    encoding = check.Finish() ? CsvEncoding::kUtf8 : CsvEncoding::kGb18030;
    if (!rewind() || !readBlock(block, size)) return {TableError::kCannotOpen};
  }
  CsvReader reader(encoding, decodePairs, sink);
  std::string_view piece(block.data() + markSize, size - markSize);
  std::uint64_t done = 0;
  while (!piece.empty() && reader.Feed(piece)) {
    done += size;
    if (total > 0) sink.Progress(std::min(done, total), total);
    if (!readBlock(block, size)) return {TableError::kCannotOpen};
    piece = std::string_view(block.data(), size);
  }
  return reader.Finish();
}

}  // namespace

TableReadResult ReadCsvFile(std::FILE* file, const GbkPairsToUtf16Function& decodePairs,
                            TableSink& sink) {
  if (file == nullptr) return {TableError::kCannotOpen};
  const auto readBlock = [file](std::string& block, std::size_t& size) {
    size = std::fread(block.data(), 1, block.size(), file);
    return !std::ferror(file);
  };
  const auto rewind = [file] { return std::fseek(file, 0, SEEK_SET) == 0; };
  std::uint64_t total = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    if (end > 0) total = static_cast<std::uint64_t>(end);
  }
  if (!rewind()) return {TableError::kCannotOpen};
  return ReadCsv(readBlock, rewind, total, decodePairs, sink);
}

TableReadResult ReadCsvBytes(std::string_view bytes, const GbkPairsToUtf16Function& decodePairs,
                             TableSink& sink) {
  CsvEncoding encoding = CsvEncoding::kUtf8;
  std::size_t markSize = 0;
  if (!CsvEncodingOfMark(bytes, encoding, markSize)) {
    Utf8Check check;
    encoding = check.Feed(bytes) && check.Finish() ? CsvEncoding::kUtf8 : CsvEncoding::kGb18030;
  }
  CsvReader reader(encoding, decodePairs, sink);
  reader.Feed(bytes.substr(markSize));
  return reader.Finish();
}

}  // namespace dialer
