#include "store/safe_whole_file_writer.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "store/private_files.h"
#include "store/safe_file.h"

namespace dialer::store {

bool SafeWholeFileWriter::Replace(const std::filesystem::path& path, std::string_view bytes,
                                  std::string& why) {
  const std::filesystem::path temporary = TemporaryBeside(path);
  ExportOutcome outcome;
  // The settings say when and how much this user dials: theirs alone, as
  // every file of the data folder.
  std::FILE* file = OpenPrivateFile(temporary, PrivateOpen::kCreateNew);
  if (file == nullptr) {
    why = "create " + Utf8Path(temporary) + ": " + std::generic_category().message(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool finished = FinishFile(file, outcome) && written;
  if (finished && ReplaceWith(temporary, path, outcome)) return true;
  why = finished ? outcome.detail : "write " + Utf8Path(temporary) + ": " + outcome.detail;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return false;
}

}  // namespace dialer::store
