#include "core/numbers/large_blocks.h"

#include <atomic>

namespace dialer {
namespace {

// Read by the journal's threads too, which allocate the text they read back.
std::atomic<LargeBlockAdvice> installed{nullptr};

}  // namespace

LargeBlockAdvice SetLargeBlockAdvice(LargeBlockAdvice advice) { return installed.exchange(advice); }

void AdviseLargeBlock(void* block, std::size_t bytes) {
  if (bytes < kLargeBlockBytes || block == nullptr) return;
  if (const LargeBlockAdvice advice = installed.load(std::memory_order_relaxed))
    advice(block, bytes);
}

}  // namespace dialer
