// Which rows hold a number an earlier row already holds, in the normal form
// (NumberKey). Built once per import over the whole list; it keeps one
// 32-bit slot per row and a half (a row's place and a few bits of its key)
// and reads a number again only when those bits match, so that ten million
// rows take 60 MB for the moments of the check and no string per number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/numbers/row_store.h"

namespace dialer {

class NumberIndex {
 public:
  // Room for the rows the store holds now.
  explicit NumberIndex(const RowStore& rows);

  // Adds the row's number; true when a row added before holds the same one.
  // A row without a number is never the same as another.
  bool AddRow(int row);
  // Adds rows [first, last) in order; those from `reportFrom` on that an
  // earlier row repeats are appended to `repeated`. Looks ahead a few rows,
  // so that their slots are on their way from memory while one is placed.
  void AddRows(int first, int last, int reportFrom, std::vector<int>& repeated);

 private:
  struct Probe {
    int row;
    std::uint64_t key;
    std::uint64_t tag;
    std::size_t at;
  };
  Probe ProbeOf(int row, std::uint64_t key) const;
  bool Insert(const Probe& probe);

  struct Free {
    void operator()(std::uint32_t* slots) const;
  };

  const RowStore& rows_;
  // 0: empty; else row + 1 and tag bits. Zeroed memory from the system, not
  // written zeros: the pages come as the rows reach them, so making the
  // index costs nothing before the first slice of a check.
  std::unique_ptr<std::uint32_t[], Free> slots_;
  std::size_t slotCount_ = 0;
  int indexBits_ = 0;
};

}  // namespace dialer
