// Any bytes as an earlier session's journal (its database, SQLite's log and
// the text of its first import) at the next start: the program offers a list
// that adds up, or sets the journal aside; it never crashes or hangs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/fake_front_end.h"
#include "core/program/dialer_program.h"
#include "fuzz_input.h"
#include "store/sqlite_journal.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path folder = [] {
    // In memory where the system has such a folder: the journal syncs its
    // files, which on a disk would take most of each run.
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path path = base / ("journal-reader-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

void Put(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A part of the input: its length in four bytes, then its bytes.
std::string_view Part(dialer::fuzz::FuzzInput& input) {
  std::size_t size = 0;
  for (int i = 0; i < 4; ++i) size |= static_cast<std::size_t>(input.Byte()) << (8 * i);
  return input.Bytes(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dialer::fuzz::FuzzInput input(data, size);
  const fs::path& folder = Folder();
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path(), ignored);
  const fs::path database = folder / "journal-20200101-000000-00000000.db";
  Put(database, Part(input));
  const std::string_view log = Part(input);
  if (!log.empty()) Put(fs::path(database) += "-wal", log);
  Put(fs::path(database) += ".import-0", input.Rest());

  static dialer::test::FakeFrontEnd workFront;
  static dialer::BackgroundWork work(workFront);
  dialer::test::FakeFrontEnd front;
  dialer::SqliteJournalStore store(folder, nullptr, work);
  {
    dialer::DialerProgram program(front);
    program.Handle(dialer::events::ListenSucceeded{store});
    const int rows = program.Rows().RowCount();
    if (!front.boxes.empty()) {
      // An offer: a list with a row to go on from, its journal carried on.
      if (rows <= 0 || program.RowCursor() < 0 || program.RowCursor() > rows) std::abort();
      if (!fs::exists(database)) std::abort();
    } else if (fs::exists(database) || rows != 0) {
      // Not offered: set aside or, a finished list, deleted; nothing shown.
      std::abort();
    }
  }
  return 0;
}
