// The number list's rows, kept small enough for millions of them: an imported
// file stays one block of bytes with the end offset of each line, the serial is
// worked out from the row's place in its import, and each row's first four
// cells take two bits each saying where their text is. A table's names and
// remarks are one more block per import with two end offsets a row; a text
// file's rows pay nothing for them. Any other text written into a cell is
// kept aside, so every cell still holds whatever was last written to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/numbers/number_file.h"
#include "core/numbers/number_list.h"

namespace dialer {

class RowStore final : public NumberList {
 public:
  RowStore();
  ~RowStore() override;
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  int AppendRow() override;
  void SetCellText(int row, int column, std::string_view text) override;
  Text CellText(int row, int column) const override;
  int RowCount() const override { return rowCount_; }

  // Whether the cell holds exactly `text`, without a copy of the cell's text:
  // what a pass over millions of rows asks.
  bool CellHolds(int row, int column, std::string_view text) const;

  // The row's number without a copy, valid until the store next changes:
  // what a pass over millions of numbers reads.
  std::string_view NumberOf(int row) const;

  // At most the first `maxBytes` of the cell's text, ending before a
  // character that would not fit whole: what a narrow column can show of it.
  Text CellTextUpTo(int row, int column, std::size_t maxBytes) const;

  // The row's cells appended to `bytes`, each one's end after it into
  // `ends`: what a copy of millions of rows takes without a string per cell.
  void AppendCells(int row, std::string& bytes, std::size_t (&ends)[kColumnCount]) const;

  // Appends one row per line of a number file's bytes (or of its text, once
  // read and decoded), serials from 1; returns the number of rows added.
  int AppendNumberFile(ByteBlock file, const Utf16ToGbkFunction& toGbk);
  int AppendNumberText(NumberText text);

  // A text with its lines found, not yet rows. Finding them touches no store,
  // so a worker finds a large text's lines; the store changes only in
  // AppendLines, on the event thread.
  struct LinedText {
    ByteBlock bytes;
    // End offset of each line in `bytes`; 32 bits wide while the text allows.
    std::vector<std::uint32_t> ends32;
    std::vector<std::uint64_t> ends64;

    std::size_t Lines() const { return ends64.empty() ? ends32.size() : ends64.size(); }
  };
  static LinedText FindLines(NumberText text);
  int AppendLines(LinedText text);

  // A table import's names and remarks (GBK): each cell's text followed by a
  // zero byte, name then remark for each row, and the end of each cell's
  // text. GBK has no zero byte inside a character, so the bytes alone (as the
  // journal keeps them) give the ends back.
  struct TableTexts {
    std::string bytes;
    std::vector<std::uint32_t> ends;

    // Appends one row's name and remark (a zero byte in them is dropped).
    void AddRow(std::string_view name, std::string_view remark);
    std::size_t Rows() const { return ends.size() / kTableTextColumns; }
    // From the bytes alone; false when they do not make whole rows.
    static bool FromBytes(std::string bytes, TableTexts& out);
  };
  // Rows whose numbers are the lines of `numbers` and whose names and
  // remarks are `texts` (as many rows; fewer texts leave the rest empty).
  int AppendTable(LinedText numbers, TableTexts texts);
  // The table texts of the block that holds the row (empty for a text file's).
  std::string_view TableTextsOfImport(int firstRow) const;

  // No rows at all, as before the first import.
  void Clear();

  // Bytes held for the rows, file text included (for measuring).
  std::size_t HeldBytes() const;

 private:
  struct Block;

  const Block* BlockOf(int row) const;
  std::string_view BlockNumber(const Block& block, int row) const;
  std::string_view BlockTableText(const Block& block, int row, int column) const;
  std::uint8_t CodeFor(int row, int column, std::string_view text) const;

  std::vector<Block> blocks_;  // in row order
  std::vector<std::uint8_t> codes_;
  std::unordered_map<std::uint64_t, Text> otherTexts_;
  int rowCount_ = 0;
};

// Reads the file and appends its lines; nothing at all when it cannot be read.
// Only as much of the file is read as can hold rows (see ReadNumberFile).
int ImportNumberFile(RowStore& store, const std::filesystem::path& path, const FileOpener& open,
                     const Utf16ToGbkFunction& toGbk);

}  // namespace dialer
