// Which of the program's blocks the platform is told of as they are allocated.
#include "core/numbers/large_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numbers/row_store.h"

namespace dialer {
namespace large_blocks_test {

std::vector<std::size_t> offered;

void Record(void* block, std::size_t bytes) {
  EXPECT_NE(block, nullptr);
  offered.push_back(bytes);
}

TEST(LargeBlocksTest, ALargeFilesTextAndLineEndsAreOfferedASmallOnesNot) {
  const LargeBlockAdvice before = SetLargeBlockAdvice(Record);
  std::string large;
  for (int i = 0; i < 700000; ++i) large += "1380000\n";  // 5.6 MB, 700,000 line ends
  struct Case {
    std::string text;
    std::vector<std::size_t> expected;
  };
  const Case cases[] = {
      {"13800000001\r\n13800000002", {}},
      {large, {large.size(), 700001 * sizeof(std::uint32_t)}},
  };
  for (const Case& c : cases) {
    offered.clear();
    RowStore store;
    store.AppendNumberFile(ByteBlock::Copy(c.text), nullptr);
    EXPECT_EQ(offered, c.expected) << c.text.size();
  }
  SetLargeBlockAdvice(before);
}

}  // namespace large_blocks_test
}  // namespace dialer
