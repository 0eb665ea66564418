// The program's own large blocks (a number file's text, its line ends, the
// rows' cell codes) are offered to the platform as they are allocated, before
// anything is written into them, so that it can say how they are to be held:
// on Linux in huge pages, which at millions of rows spare most of the page
// faults and address-cache misses of the passes over them.
#pragma once

#include <cstddef>

namespace dialer {

// Smaller blocks are not offered: a huge page is 2 MiB.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

// `block` came from malloc or operator new and holds at least `bytes`.
using LargeBlockAdvice = void (*)(void* block, std::size_t bytes);

// Installed once by the platform's start-up, before any thread runs; null
// leaves blocks as the allocator gives them. Returns the previous advice.
LargeBlockAdvice SetLargeBlockAdvice(LargeBlockAdvice advice);

// Offers the block to the installed advice when it is large.
void AdviseLargeBlock(void* block, std::size_t bytes);

}  // namespace dialer
