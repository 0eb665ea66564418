#include "core/numbers/number_index.h"

#include <bit>
#include <cstdlib>

#include "core/numbers/normalized_number.h"
#include "core/text/fatal_error.h"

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

void NumberIndex::Free::operator()(std::uint32_t* slots) const { std::free(slots); }

NumberIndex::NumberIndex(const RowStore& rows) : rows_(rows) {
  const auto count = static_cast<std::uint64_t>(rows.RowCount());
  slotCount_ = static_cast<std::size_t>(count + count / 2 + 16);
  slots_.reset(static_cast<std::uint32_t*>(std::calloc(slotCount_, sizeof(std::uint32_t))));
  if (!slots_) throw AllocationFailure(slotCount_ * sizeof(std::uint32_t));
  indexBits_ = static_cast<int>(std::bit_width(count + 1));
}

NumberIndex::Probe NumberIndex::ProbeOf(int row, std::uint64_t key) const {
  const std::uint64_t mixed = Mix(key);
  // The tag: as many of the mix's low bits as the slot has room for beside
  // the row.
  const std::uint64_t tag = (mixed << indexBits_) & 0xFFFFFFFFull;
  const auto at = static_cast<std::size_t>((mixed >> 32) * slotCount_ >> 32);
  return Probe{row, key, tag, at};
}

bool NumberIndex::Insert(const Probe& probe) {
  const std::uint64_t indexMask = (std::uint64_t{1} << indexBits_) - 1;
  std::size_t at = probe.at;
  for (;;) {
    const std::uint32_t slot = slots_[at];
    if (slot == 0) {
      slots_[at] =
          static_cast<std::uint32_t>(probe.tag | static_cast<std::uint64_t>(probe.row + 1));
      return false;
    }
    if ((slot & ~indexMask & 0xFFFFFFFFull) == probe.tag) {
      const int other = static_cast<int>((slot & indexMask) - 1);
      if (NumberKey(rows_.NumberOf(other)) == probe.key) return true;
    }
    if (++at == slotCount_) at = 0;
  }
}

bool NumberIndex::AddRow(int row) {
  const std::uint64_t key = NumberKey(rows_.NumberOf(row));
  return key != 0 && Insert(ProbeOf(row, key));
}

void NumberIndex::AddRows(int first, int last, int reportFrom, std::vector<int>& repeated) {
  // Each row's slot is a miss of the cache: asking for a batch of them at
  // once lets the memory fetch them side by side, not one after another.
  constexpr int kAhead = 16;
  Probe probes[kAhead];
  for (int base = first; base < last; base += kAhead) {
    int count = 0;
    for (int row = base; row < last && row < base + kAhead; ++row) {
      const std::uint64_t key = NumberKey(rows_.NumberOf(row));
      if (key == 0) continue;
      probes[count] = ProbeOf(row, key);
      __builtin_prefetch(&slots_[probes[count].at]);
      ++count;
    }
    for (int i = 0; i < count; ++i)
      if (Insert(probes[i]) && probes[i].row >= reportFrom) repeated.push_back(probes[i].row);
  }
}

}  // namespace dialer
