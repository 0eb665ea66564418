/*
 * Holds the number list's rows compactly. Each import becomes a Block with the file's bytes, each
 * line's end offset and, for a table, its names and remarks. `codes_` holds one byte per row whose
 * four two-bit fields say where the first four cells get their text, and `otherTexts_` keeps, by
 * row and column, any text that neither the import nor a fixed text gives. Reads find the row's
 * block with BlockOf and cut the text out of it. SetCellText picks a code with CodeFor and adds or
 * drops the kept-aside entry to match. AppendLines is the only place blocks are added, always in
 * row order.
 */
#include "core/numbers/row_store.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <limits>

#include "core/numbers/large_blocks.h"
#include "core/text/fatal_error.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

// Where a cell's text is, two bits per cell: nowhere (empty), worked out from
// the row's import (the serial from the row's place in it, the number from its
// bytes), one of the two fixed texts the program writes, or kept aside.
enum : std::uint8_t {
  kEmpty = 0,
  kFromImport = 1,  // SerialColumn and NumberColumn
  kOk = 1,          // StatusColumn and MarkColumn
  kOther = 2,
  kMark = 3,  // StatusColumn and MarkColumn
};

// Applied after shifting by Shift(column), it leaves that one cell's two-bit code.
constexpr std::uint8_t kCodeMask = 3;

// Column c takes bits 2c and 2c+1 of the row's byte, so column 3 takes bits 6 and 7 and four coded
// columns fill the byte exactly.
constexpr int Shift(int column) { return column * 2; }

// The code every imported row starts with: serial and number come from the import, and the other
// coded cells are 0, that is empty.
constexpr std::uint8_t kImportedRow =
    kFromImport << Shift(SerialColumn) | kFromImport << Shift(NumberColumn);

// The first four cells take two bits each of a row's code; the others (name,
// remark, phone) are the import's table texts or a text kept aside.
constexpr bool Coded(int column) { return column < 4; }
static_assert(Coded(MarkColumn) && !Coded(NameColumn) && !Coded(RemarkColumn) &&
                  !Coded(PhoneColumn),
              "four cells of two bits fill a row's code");

// Every public reader and writer checks this first: a cell outside the rows reads as empty, and a
// write to it is dropped.
bool IsCell(int row, int column, int rowCount) {
  return row >= 0 && row < rowCount && column >= 0 && column < kColumnCount;
}

// One key per cell, computed in 64 bits so that a row near INT_MAX times the column count cannot
// overflow; callers have already checked the cell with IsCell.
std::uint64_t OtherKey(int row, int column) {
  return static_cast<std::uint64_t>(row) * kColumnCount + static_cast<std::uint64_t>(column);
}

}  // namespace

// One import: its lines, plus the place of its first row and its row count in the store's row
// numbering.
struct RowStore::Block : LinedText {
  int firstRow = 0;
  int rowCount = 0;
  TableTexts table;

  // FindLines fills ends64 only when the text is too long for 32-bit offsets, so an empty ends64
  // means the offsets are in ends32.
  std::size_t End(int line) const {
    const auto i = static_cast<std::size_t>(line);
    return ends64.empty() ? ends32[i] : static_cast<std::size_t>(ends64[i]);
  }
};

RowStore::RowStore() = default;
RowStore::~RowStore() = default;

// A row added here has empty codes and no block, so its text exists only once SetCellText keeps it
// aside. The row count is an int, which is why INT_MAX is refused.
int RowStore::AppendRow() {
  if (rowCount_ == INT_MAX) throw AllocationFailure(1);
  codes_.push_back(kEmpty);
  return rowCount_++;
}

// upper_bound finds the first block starting after `row`, and only the block before it can hold
// the row. For example, with blocks at 0 (10 rows) and 15 (5 rows), row 12 gets block 0, but 12 is
// past its 10 rows, so the result is null: a row from AppendRow lies between them.
const RowStore::Block* RowStore::BlockOf(int row) const {
  auto after = std::upper_bound(blocks_.begin(), blocks_.end(), row,
                                [](int r, const Block& block) { return r < block.firstRow; });
  if (after == blocks_.begin()) return nullptr;
  const Block& block = *(after - 1);
  return row < block.firstRow + block.rowCount ? &block : nullptr;
}

std::string_view RowStore::BlockNumber(const Block& block, int row) const {
  const int line = row - block.firstRow;
  const char* text = block.bytes.data.get();
  std::size_t start = 0;
  if (line > 0) {
    const std::size_t previousEnd = block.End(line - 1);
    start = previousEnd + LineEndLength(text, previousEnd);
  }
  return {text + start, block.End(line) - start};
}

// Each row has a name cell and then a remark cell. A cell index past the stored ends gives empty
// text, which is how a table with fewer texts than lines leaves the remaining rows empty. For
// example, with bytes "Ann\0x\0" and ends {3,5}, cell 1 begins at 4 and is one byte long.
std::string_view RowStore::BlockTableText(const Block& block, int row, int column) const {
  if (!IsTableTextColumn(column)) return {};
  const auto cell = static_cast<std::size_t>(row - block.firstRow) * kTableTextColumns +
                    (column == NameColumn ? 0 : 1);
  if (cell >= block.table.ends.size()) return {};
  // Each text is followed by its zero byte.
  const std::size_t begin = cell == 0 ? 0 : block.table.ends[cell - 1] + 1;
  return std::string_view(block.table.bytes).substr(begin, block.table.ends[cell] - begin);
}

Text RowStore::CellText(int row, int column) const { return CellTextUpTo(row, column, Text::npos); }

// For empty, mark and done codes this compares against fixed text with no copy; only kept-aside or
// imported text goes through CellText. A cell outside the rows holds only the empty text.
bool RowStore::CellHolds(int row, int column, std::string_view text) const {
  if (!IsCell(row, column, rowCount_)) return text.empty();
  if (!Coded(column)) return CellText(row, column) == text;
  switch (codes_[static_cast<std::size_t>(row)] >> Shift(column) & kCodeMask) {
    case kEmpty:
      return text.empty();
    case kMark:
      return text == texts::kRowMark;
    case kOk:
      // Code 1 means "done" only for these two columns; for serial and number it means "from the
      // import" and falls through to the full text.
      if (column == StatusColumn || column == MarkColumn) return text == texts::kRowDone;
      break;
    default:
      break;
  }
  return CellText(row, column) == text;
}

// The view points either into the block's bytes or into the kept-aside string, the only two places
// a number can live; an empty code, or a mark or done code, gives an empty view.
std::string_view RowStore::NumberOf(int row) const {
  if (!IsCell(row, NumberColumn, rowCount_)) return {};
  switch (codes_[static_cast<std::size_t>(row)] >> Shift(NumberColumn) & kCodeMask) {
    case kFromImport: {
      const Block* block = BlockOf(row);
      return block == nullptr ? std::string_view() : BlockNumber(*block, row);
    }
    case kOther: {
      const auto found = otherTexts_.find(OtherKey(row, NumberColumn));
      return found == otherTexts_.end() ? std::string_view() : std::string_view(found->second);
    }
    default:
      return {};
  }
}

// Cells that are not coded take a kept-aside text before the import's. Coded cells follow their
// two bits. The shared value 1 ends at the column test below: the done text for status and mark,
// and the import's serial or line for the others.
Text RowStore::CellTextUpTo(int row, int column, std::size_t maxBytes) const {
  if (!IsCell(row, column, rowCount_)) return {};
  if (!Coded(column)) {
    // A text written over the import's is kept aside, even an empty one.
    if (!otherTexts_.empty()) {
      const auto found = otherTexts_.find(OtherKey(row, column));
      if (found != otherTexts_.end()) return Text(CutToWidth(found->second, maxBytes));
    }
    const Block* block = BlockOf(row);
    return block == nullptr ? Text()
                            : Text(CutToWidth(BlockTableText(*block, row, column), maxBytes));
  }
  const int code = codes_[static_cast<std::size_t>(row)] >> Shift(column) & kCodeMask;
  switch (code) {
    case kEmpty:
      return {};
    case kOther: {
      const auto found = otherTexts_.find(OtherKey(row, column));
      return found == otherTexts_.end() ? Text() : Text(CutToWidth(found->second, maxBytes));
    }
    case kMark:
      return Text(CutToWidth(texts::kRowMark, maxBytes));
    default:
      break;
  }
  if (column == StatusColumn || column == MarkColumn)
    return Text(CutToWidth(texts::kRowDone, maxBytes));
  const Block* block = BlockOf(row);
  if (block == nullptr) return {};
  if (column == SerialColumn)
    return Text(CutToWidth(IntToText(row - block->firstRow + 1), maxBytes));
  return Text(CutToWidth(BlockNumber(*block, row), maxBytes));
}

// Writes each cell in column order into the one buffer, so cell c spans from ends[c-1] (0 for the
// first) to ends[c]. For a row outside the store every cell is empty and every end is the buffer's
// current size. The block is looked up at most once, and only when a cell needs it.
void RowStore::AppendCells(int row, std::string& bytes, std::size_t (&ends)[kColumnCount]) const {
  const std::uint8_t codes = IsCell(row, 0, rowCount_) ? codes_[static_cast<std::size_t>(row)] : 0;
  const Block* block = nullptr;
  for (int column = 0; column < kColumnCount; ++column) {
    if (!Coded(column)) {
      if (IsCell(row, column, rowCount_)) {
        const auto found =
            otherTexts_.empty() ? otherTexts_.end() : otherTexts_.find(OtherKey(row, column));
        if (found != otherTexts_.end()) {
          bytes += found->second;
        } else {
          if (block == nullptr) block = BlockOf(row);
          if (block != nullptr) bytes += BlockTableText(*block, row, column);
        }
      }
      ends[column] = bytes.size();
      continue;
    }
    switch (codes >> Shift(column) & kCodeMask) {
      case kEmpty:
        break;
      case kOther: {
        const auto found = otherTexts_.find(OtherKey(row, column));
        if (found != otherTexts_.end()) bytes += found->second;
        break;
      }
      case kMark:
        bytes += texts::kRowMark;
        break;
      default:
        if (column == StatusColumn || column == MarkColumn) {
          bytes += texts::kRowDone;
          break;
        }
        if (block == nullptr) block = BlockOf(row);
        if (block == nullptr) break;
        if (column == SerialColumn) {
          char serial[16];
          // An int serial has at most 10 digits, which fits in 16 bytes.
          const auto end = std::to_chars(serial, serial + sizeof serial, row - block->firstRow + 1);
          bytes.append(serial, end.ptr);
        } else {
          bytes += BlockNumber(*block, row);
        }
    }
    ends[column] = bytes.size();
  }
}

// Chooses a code that reproduces `text` without storing it when it can. Empty text gives kEmpty,
// so writing nothing hides an imported number. Serial or number text equal to the import's gives
// kFromImport. The done and mark texts give their codes. Anything else gives kOther, and so does a
// non-empty serial or number on a row with no block.
std::uint8_t RowStore::CodeFor(int row, int column, std::string_view text) const {
  if (text.empty()) return kEmpty;
  if (column == SerialColumn || column == NumberColumn) {
    const Block* block = BlockOf(row);
    if (block == nullptr) return kOther;
    const bool same = column == SerialColumn ? text == IntToText(row - block->firstRow + 1)
                                             : text == BlockNumber(*block, row);
    return same ? kFromImport : kOther;
  }
  if (text == texts::kRowDone) return kOk;
  if (text == texts::kRowMark) return kMark;
  return kOther;
}

void RowStore::SetCellText(int row, int column, std::string_view text) {
  if (!IsCell(row, column, rowCount_)) return;
  // For name, remark and phone, the map keeps only texts that differ from the import's. A text
  // equal to it erases the entry, and any other text is kept, even an empty one over an imported
  // text.
  if (!Coded(column)) {
    const Block* block = BlockOf(row);
    const std::string_view imported =
        block == nullptr ? std::string_view() : BlockTableText(*block, row, column);
    if (text == imported)
      otherTexts_.erase(OtherKey(row, column));
    else
      otherTexts_.insert_or_assign(OtherKey(row, column), Text(text));
    return;
  }
  std::uint8_t& codes = codes_[static_cast<std::size_t>(row)];
  const std::uint8_t code = CodeFor(row, column, text);
  const std::uint8_t old = codes >> Shift(column) & kCodeMask;
  // This keeps the rule that a cell has a map entry exactly when its code is kOther.
  if (code == kOther)
    otherTexts_.insert_or_assign(OtherKey(row, column), Text(text));
  else if (old == kOther)
    otherTexts_.erase(OtherKey(row, column));
  // Clears the column's two bits, then puts the new code in their place.
  codes =
      static_cast<std::uint8_t>((codes & ~(kCodeMask << Shift(column))) | code << Shift(column));
}

int RowStore::AppendNumberFile(ByteBlock file, const Utf16ToGbkFunction& toGbk) {
  return AppendNumberText(DecodeNumberFile(std::move(file), toGbk));
}

int RowStore::AppendNumberText(NumberText text) { return AppendLines(FindLines(std::move(text))); }

// Static and touches no store, so it can run off the event thread. LineEndBound gives an upper
// count of lines for the reservation. Offsets stay 32 bits while the text's end fits in that
// range, otherwise 64. An empty text gives no lines.
RowStore::LinedText RowStore::FindLines(NumberText text) {
  LinedText lined;
  if (text.end == 0) return lined;
  const char* bytes = text.bytes.data.get();
  const std::size_t bound = LineEndBound(bytes, 0, text.end);
  if (text.end <= std::numeric_limits<std::uint32_t>::max()) {
    lined.ends32.reserve(bound);
    AdviseLargeBlock(lined.ends32.data(), bound * sizeof(std::uint32_t));
    FindLineEnds(bytes, 0, text.end, lined.ends32);
  } else {
    lined.ends64.reserve(bound);
    AdviseLargeBlock(lined.ends64.data(), bound * sizeof(std::uint64_t));
    FindLineEnds(bytes, 0, text.end, lined.ends64);
  }
  lined.bytes = std::move(text.bytes);
  return lined;
}

int RowStore::AppendLines(LinedText text) {
  const std::size_t lines = text.Lines();
  if (lines == 0) return 0;
  // Rows are counted in an int; a file with more lines than that cannot be held.
  if (lines > static_cast<std::size_t>(INT_MAX - rowCount_))
    throw AllocationFailure(lines * (sizeof(std::uint64_t) + 1));

  const int added = static_cast<int>(lines);
  Block block;
  static_cast<LinedText&>(block) = std::move(text);
  // Each new block starts at the current row count, so blocks_ stays sorted by firstRow, which
  // BlockOf's binary search needs.
  block.firstRow = rowCount_;
  block.rowCount = added;

  const std::size_t rows = codes_.size() + lines;
  if (codes_.capacity() < rows) {
    // Growing by at least half again keeps a run of imports from reallocating millions of codes
    // each time.
    codes_.reserve(std::max(rows, codes_.capacity() * 3 / 2));
    AdviseLargeBlock(codes_.data(), codes_.capacity());
  }
  blocks_.push_back(std::move(block));
  codes_.resize(rows, kImportedRow);
  rowCount_ += added;
  return added;
}

// A zero byte separates cells, so one inside a text is dropped to keep the separators unambiguous.
// Each end is stored before its separator, and the 32-bit ends cap the total size.
void RowStore::TableTexts::AddRow(std::string_view name, std::string_view remark) {
  for (std::string_view text : {name, remark}) {
    for (char c : text)
      if (c != '\0') bytes += c;
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
      throw AllocationFailure(bytes.size());
    ends.push_back(static_cast<std::uint32_t>(bytes.size()));
    bytes += '\0';
  }
}

// Rebuilds the ends from the zero bytes' positions. It fails when the count of texts does not make
// whole rows or when the last text lacks its zero byte; empty bytes give zero rows and succeed.
bool RowStore::TableTexts::FromBytes(std::string bytes, TableTexts& out) {
  out = {};
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  for (std::size_t at = bytes.find('\0'); at != std::string::npos; at = bytes.find('\0', at + 1))
    out.ends.push_back(static_cast<std::uint32_t>(at));
  if (out.ends.size() % kTableTextColumns != 0 || (!bytes.empty() && bytes.back() != '\0'))
    return false;
  out.bytes = std::move(bytes);
  return true;
}

// The texts are attached only when lines were added, since otherwise there is no new block. Spare
// capacity is released because the texts live as long as the import does.
int RowStore::AppendTable(LinedText numbers, TableTexts texts) {
  const int added = AppendLines(std::move(numbers));
  if (added > 0) {
    texts.bytes.shrink_to_fit();
    texts.ends.shrink_to_fit();
    blocks_.back().table = std::move(texts);
  }
  return added;
}

// Only the import's first row finds its texts; any other row, even inside the block, gives empty
// text.
std::string_view RowStore::TableTextsOfImport(int firstRow) const {
  const Block* block = BlockOf(firstRow);
  return block == nullptr || block->firstRow != firstRow ? std::string_view()
                                                         : std::string_view(block->table.bytes);
}

void RowStore::Clear() {
  blocks_.clear();
  codes_.clear();
  otherTexts_.clear();
  rowCount_ = 0;
}

// Counts capacities rather than sizes, and for each kept-aside text its key, its Text object and
// its buffer.
std::size_t RowStore::HeldBytes() const {
  std::size_t held = codes_.capacity() + blocks_.capacity() * sizeof(Block);
  for (const Block& block : blocks_)
    held += block.bytes.size + block.ends32.capacity() * sizeof(std::uint32_t) +
            block.ends64.capacity() * sizeof(std::uint64_t) + block.table.bytes.capacity() +
            block.table.ends.capacity() * sizeof(std::uint32_t);
  for (const auto& [key, text] : otherTexts_) held += sizeof(key) + sizeof(text) + text.capacity();
  return held;
}

int ImportNumberFile(RowStore& store, const std::filesystem::path& path, const FileOpener& open,
                     const Utf16ToGbkFunction& toGbk) {
  return store.AppendNumberText(ReadNumberFile(path, open, toGbk));
}

}  // namespace dialer
