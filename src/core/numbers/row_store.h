// The number list's rows, kept small enough for millions of them: an imported
// file stays one block of bytes with the end offset of each line, the serial is
// worked out from the row's place in its import, and each row's four cells take
// two bits each saying where their text is. Any other text written into a cell
// is kept aside, so every cell still holds whatever was last written to it.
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

  // No rows at all, as before the first import.
  void Clear();

  // Bytes held for the rows, file text included (for measuring).
  std::size_t HeldBytes() const;

 private:
  struct Block;

  const Block* BlockOf(int row) const;
  std::string_view BlockNumber(const Block& block, int row) const;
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
