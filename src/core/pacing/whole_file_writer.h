// Writing a small file of the program's own whole, as a store beside the
// front ends does it: a file half written (a full disk, a killed program)
// must never take the place of the one the user had.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dialer {

class WholeFileWriter {
 public:
  virtual ~WholeFileWriter() = default;
  // Writes the bytes to a temporary file beside `path` and puts it in the
  // place of `path` only when whole; readable by its owner only. False with
  // the reason (UTF-8, for the diagnostics) when it could not be.
  virtual bool Replace(const std::filesystem::path& path, std::string_view bytes,
                       std::string& why) = 0;
};

}  // namespace dialer
