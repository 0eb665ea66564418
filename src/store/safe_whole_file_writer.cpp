#include "store/safe_whole_file_writer.h"

#include <cstdio>
#include <system_error>

#include "store/safe_file.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace dialer::store {

bool SafeWholeFileWriter::Replace(const std::filesystem::path& path, std::string_view bytes,
                                  std::string& why) {
  const std::filesystem::path temporary = TemporaryBeside(path);
  ExportOutcome outcome;
  std::FILE* file = CreateNewFile(temporary, outcome);
  if (file == nullptr) {
    why = outcome.detail;
    return false;
  }
#if !defined(_WIN32)
  // The settings say when and how much this user dials: theirs alone.
  ::fchmod(::fileno(file), S_IRUSR | S_IWUSR);
#endif
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool finished = FinishFile(file, outcome) && written;
  if (finished && ReplaceWith(temporary, path, outcome)) return true;
  why = finished ? outcome.detail : "write " + Utf8Path(temporary) + ": " + outcome.detail;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return false;
}

}  // namespace dialer::store
