#include "core/numbers/number_index.h"

#include <bit>

#include "core/numbers/normalized_number.h"

namespace dialer {
namespace {

std::uint64_t Mix(std::uint64_t key) {
  // splitmix64's finaliser: the keys of numbers that differ in one digit
  // land far apart.
  key ^= key >> 30;
  key *= 0xBF58476D1CE4E5B9ull;
  key ^= key >> 27;
  key *= 0x94D049BB133111EBull;
  return key ^ (key >> 31);
}

}  // namespace

NumberIndex::NumberIndex(const RowStore& rows) : rows_(rows) {
  const auto count = static_cast<std::uint64_t>(rows.RowCount());
  slots_.assign(static_cast<std::size_t>(count + count / 2 + 16), 0);
  indexBits_ = static_cast<int>(std::bit_width(count + 1));
}

bool NumberIndex::AddRow(int row) {
  const std::uint64_t key = NumberKey(rows_.NumberOf(row));
  if (key == 0) return false;
  const std::uint64_t mixed = Mix(key);
  const std::uint64_t indexMask = (std::uint64_t{1} << indexBits_) - 1;
  // The tag: as many of the mix's low bits as the slot has room for beside
  // the row.
  const std::uint64_t tag = (mixed << indexBits_) & 0xFFFFFFFFull;
  std::size_t at = static_cast<std::size_t>((mixed >> 32) * slots_.size() >> 32);
  for (;;) {
    const std::uint32_t slot = slots_[at];
    if (slot == 0) {
      slots_[at] = static_cast<std::uint32_t>(tag | static_cast<std::uint64_t>(row + 1));
      return false;
    }
    if ((slot & ~indexMask & 0xFFFFFFFFull) == tag) {
      const int other = static_cast<int>((slot & indexMask) - 1);
      if (NumberKey(rows_.NumberOf(other)) == key) return true;
    }
    if (++at == slots_.size()) at = 0;
  }
}

std::vector<int> RepeatedRows(const RowStore& rows, int firstNew) {
  std::vector<int> repeated;
  const int count = rows.RowCount();
  if (firstNew >= count) return repeated;
  NumberIndex index(rows);
  for (int row = 0; row < count; ++row)
    if (index.AddRow(row) && row >= firstNew) repeated.push_back(row);
  return repeated;
}

}  // namespace dialer
