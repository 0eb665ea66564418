// What came of a call, as the user notes it in 标注 with the keys 1 to 9:
// nine labels, the defaults or the first nine lines of 标注.txt.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/text/text.h"

namespace dialer {

class OutcomeLabels {
 public:
  static constexpr int kCount = 9;
  // As much as the 标注 column shows whole: five Chinese characters, or a
  // digit, a space and four.
  static constexpr std::size_t kMaxBytes = 10;

  // "1 有意向" to "9 其他".
  OutcomeLabels();

  // The labels of a file's lines: the first nine, each cut to kMaxBytes on a
  // character boundary; an empty line keeps its key's default. A file with no
  // label at all gives the defaults. `problem` says what was wrong, for the
  // diagnostics; empty when nothing was.
  static OutcomeLabels FromLines(const TextList& lines, std::string& problem);

  // The label of key 1 to 9; empty for any other key.
  std::string_view Of(int key) const;
  // The nine, key 1 first: what a new 标注.txt holds.
  TextList All() const { return TextList(labels_.begin(), labels_.end()); }

 private:
  std::array<Text, kCount> labels_;
};

}  // namespace dialer
