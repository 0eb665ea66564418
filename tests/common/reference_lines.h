// The lines of a number file's text (after its byte-order mark and zero byte
// are dealt with), worked out the slow and obvious way, for checking the fast
// scan against.
#pragma once

#include <string>

#include "core/text/text.h"

namespace dialer::test {

inline TextList ReferenceLines(const std::string& text) {
  TextList lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines.push_back(line), line.clear(), open = false, i += 2;
    } else if (c == '\n' && !(i > 0 && text[i - 1] == '\r')) {
      // A lone LF ends a line too; an LF right after a CR that a lead byte took
      // as its second byte does not.
      lines.push_back(line), line.clear(), open = false, i += 1;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      line += text.substr(i, 2), open = true, i += 2;
    } else {
      line += c, open = true, i += 1;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

}  // namespace dialer::test
