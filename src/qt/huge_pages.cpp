#include "qt/huge_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace dialer {

void AdviseHugePages(void* block, std::size_t bytes) {
  // The whole allocation, to page bounds: a large block that malloc mapped on
  // its own then stays one mapping, which its realloc can still grow or shrink
  // in place (the kernel moves or resizes only whole mappings).
  const std::size_t held = std::max(bytes, malloc_usable_size(block));
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = at & ~(page - 1);
  const std::uintptr_t end = (at + held + page - 1) & ~(page - 1);
  // Where the kernel has no huge pages the block simply stays as it is.
  static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE));
}

}  // namespace dialer
