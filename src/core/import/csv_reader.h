// CSV files as people save them from a spreadsheet: quoted cells with doubled
// quotes, separators and line breaks inside them; a comma between cells, or a
// tab or semicolon when the first line has one of those and no comma; UTF-8,
// UTF-16 or (Chinese spreadsheets' default) GBK/GB18030. The rows go to a
// TableSink one at a time, never the whole file at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/table_cells.h"
#include "core/numbers/text_list_file.h"

namespace dialer {

enum class CsvEncoding : std::uint8_t { kUtf8, kGb18030, kUtf16Le, kUtf16Be };

// The encoding a byte-order mark at the start says, and the mark's length;
// false when the bytes start with none (then the text decides: valid UTF-8 is
// UTF-8, anything else GB18030).
bool CsvEncodingOfMark(std::string_view start, CsvEncoding& encoding, std::size_t& markSize);

// Tells whether bytes given in pieces of any size are well-formed UTF-8 (a
// character may be cut between pieces).
class Utf8Check {
 public:
  // False once the bytes so far cannot be UTF-8.
  bool Feed(std::string_view bytes);
  bool Finish() const { return valid_ && needed_ == 0; }

 private:
  bool valid_ = true;
  int needed_ = 0;
  unsigned lower_ = 0x80;
  unsigned upper_ = 0xBF;
};

// A cell's kind from its text as the file holds it, after the quotes: a
// number in exponent form ("1.38E+10") lost digits when it was saved; Excel's
// formula-text form `="0123"` is the text inside; anything else is text as
// it stands (a CSV has no numbers of its own). `text` becomes the cell's text.
CellKind CsvCellKind(std::string_view& text, std::string& scratch);

// Whether every byte from 0x80 up is a GBK pair (a lead byte and a trail
// byte): such a text is GBK as the list keeps it, whatever GB18030 adds.
bool IsPairedGbk(std::string_view text);

// The reader over the file's bytes after its mark, fed in pieces of any size.
class CsvReader {
 public:
  CsvReader(CsvEncoding encoding, const GbkPairsToUtf16Function& decodePairs, TableSink& sink);

  // False once the read has failed or the sink has stopped it: nothing more
  // is taken.
  bool Feed(std::string_view bytes);
  TableReadResult Finish();

 private:
  enum class State : std::uint8_t { kCellStart, kUnquoted, kQuoted, kQuoteInQuoted, kAfterCr };

  bool FeedText(std::string_view bytes);
  bool Parse(std::string_view text);
  bool DecideSeparator(bool atEnd);
  bool Fail(TableError error);
  bool AddByte(char byte);
  bool EndCell();
  bool EndRow();
  // False at a zero character: the text before it is in utf8_.
  bool FeedUtf16(std::string_view bytes);
  // The units as UTF-8 after the row's converted texts; never a null view.
  std::string_view AppendUtf8(std::u16string_view units);

  CsvEncoding encoding_;
  GbkPairsToUtf16Function decodePairs_;
  TableSink& sink_;
  TableReadResult result_;
  State state_ = State::kCellStart;
  char separator_ = ',';
  bool separatorKnown_ = false;
  std::string head_;  // the first line, until the separator is known
  std::size_t headScanned_ = 0;
  bool headInQuotes_ = false;
  bool headComma_ = false;
  bool headTab_ = false;
  bool headSemicolon_ = false;
  std::string utf8_;  // UTF-16 input decoded, before parsing
  int heldByte_ = -1;
  char16_t heldHigh_ = 0;

  struct CellSpan {
    std::size_t begin;
    std::size_t size;
  };
  std::string rowBytes_;
  std::vector<CellSpan> spans_;
  std::size_t cellBegin_ = 0;
  std::uint64_t quoteRow_ = 0;  // the row where an open quoted cell began
  // A row's cells as handed over, and the texts made for them.
  struct Piece {
    bool converted;
    bool gbk;
    std::size_t begin;
    std::size_t size;
    CellKind kind;
  };
  std::vector<Piece> pieces_;
  std::vector<TableCell> cells_;
  std::string converted_;
  std::string scratch_;
};

// The whole file through a CsvReader: read twice when it has no mark, first
// to see whether it is all UTF-8, as a GBK file's first lines can happen to
// read as UTF-8 too. The file must be seekable.
TableReadResult ReadCsvFile(std::FILE* file, const GbkPairsToUtf16Function& decodePairs,
                            TableSink& sink);
// The same over bytes in memory.
TableReadResult ReadCsvBytes(std::string_view bytes, const GbkPairsToUtf16Function& decodePairs,
                             TableSink& sink);

}  // namespace dialer
