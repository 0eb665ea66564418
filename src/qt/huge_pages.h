// Linux: the program's own large blocks in transparent huge pages.
#pragma once

#include <cstddef>

namespace dialer {

// The advice the Linux start-up installs (see core/numbers/large_blocks.h).
void AdviseHugePages(void* block, std::size_t bytes);

}  // namespace dialer
