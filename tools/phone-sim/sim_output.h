// What phone-sim prints, and how it reads the PC's dial commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace phonesim {

// One line on standard output, flushed at once so a test reading it sees it.
void Say(const std::string& line);

// Bytes as they are sent, readable: control and non-ASCII bytes in hex.
std::string Shown(std::string_view bytes);

// A number from the PC (GBK) in the terminal's encoding. When that text does
// not give back the same bytes, the bytes are listed as well.
std::string NumberForTerminal(std::string_view gbk);

// The dial commands of one read. Commands have no end mark, so a read is taken
// as whole commands, each starting at the prefix; bytes before the first
// prefix go to `stray` (empty when the read starts with a command).
std::vector<std::string> DialNumbers(std::string_view read, std::string* stray);

}  // namespace phonesim
