// The Linux advice takes effect: a large block it was given is held in huge
// pages once written, where the kernel hands them out only on request.
#include "qt/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/numbers/byte_buffer.h"
#include "core/numbers/large_blocks.h"

namespace dialer {
namespace huge_pages_test {

std::string HugePageMode() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(in, modes);
  const std::size_t open = modes.find('[');
  const std::size_t close = modes.find(']');
  return open < close && close != std::string::npos ? modes.substr(open + 1, close - open - 1) : "";
}

// AnonHugePages of the mapping that holds `at`, in kB.
long HugeKilobytesAround(const void* at) {
  const auto address = reinterpret_cast<std::uintptr_t>(at);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> begin >> dash >> end && dash == '-') {
      inside = begin <= address && address < end;
    } else if (inside && line.rfind("AnonHugePages:", 0) == 0) {
      return std::stol(line.substr(std::strlen("AnonHugePages:")));
    }
  }
  return -1;
}

long HugeKilobytesOfAWrittenBlock(LargeBlockAdvice advice) {
  const LargeBlockAdvice before = SetLargeBlockAdvice(advice);
  ByteBuffer buffer;
  buffer.Reserve(std::size_t{32} << 20);
  std::memset(buffer.Data(), '1', buffer.Capacity());
  SetLargeBlockAdvice(before);
  return HugeKilobytesAround(buffer.Data() + (std::size_t{16} << 20));
}

TEST(HugePagesTest, ALargeBlockIsHeldInHugePagesWhenAdvised) {
  const std::string mode = HugePageMode();
  if (mode != "madvise" && mode != "always")
    GTEST_SKIP() << "transparent huge pages are \"" << mode
                 << "\" in /sys/kernel/mm/transparent_hugepage/enabled";
  EXPECT_GT(HugeKilobytesOfAWrittenBlock(AdviseHugePages), 0);
  // Where the kernel gives huge pages only on request, it is the advice that
  // asked: without it the same block has none.
  if (mode == "madvise") {
    EXPECT_EQ(HugeKilobytesOfAWrittenBlock(nullptr), 0);
  }
}

}  // namespace huge_pages_test
}  // namespace dialer
