// The number list as a plain vector of rows, for the core's tests and the
// fuzzers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/numbers/number_list.h"
#include "core/text/fixed_texts.h"

namespace dialer::test {

class FakeNumberList : public NumberList {
 public:
  int AppendRow() override {
    rows_.emplace_back();
    return RowCount() - 1;
  }
  void SetCellText(int row, int column, std::string_view text) override {
    if (Exists(row, column)) rows_[static_cast<std::size_t>(row)][column] = Text(text);
  }
  Text CellText(int row, int column) const override {
    if (column == NumberColumn) lastNumberRead_ = row;
    return Exists(row, column) ? rows_[static_cast<std::size_t>(row)][column] : Text();
  }
  int RowCount() const override { return static_cast<int>(rows_.size()); }

  bool Exists(int row, int column) const {
    return row >= 0 && row < RowCount() && column >= 0 && column < kColumnCount;
  }
  // The row whose number was read last; -1 before any.
  int LastNumberRead() const { return lastNumberRead_; }

  void Import(const TextList& numbers) {
    for (const Text& number : numbers) SetCellText(AppendRow(), NumberColumn, number);
  }
  // One character per row: 'x' for "OK" in the status column, '.' for empty.
  std::string Marks() const {
    std::string marks;
    for (const auto& row : rows_) {
      if (row[StatusColumn] == texts::kRowDone) {
        marks += 'x';
      } else {
        marks += row[StatusColumn].empty() ? '.' : '?';
      }
    }
    return marks;
  }

 private:
  std::vector<std::array<Text, kColumnCount>> rows_;
  mutable int lastNumberRead_ = -1;
};

// A phone that takes dial commands while it is connected, and counts them.
struct FakeSender {
  bool connected = true;
  TextList sent;  // numbers a phone took, in order

  bool Send(std::string_view number) {
    if (!connected) return false;
    sent.emplace_back(number);
    return true;
  }
};

}  // namespace dialer::test
