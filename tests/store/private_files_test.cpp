// The data folder and the files the program writes there are the user's
// alone, whatever the umask; what an older version left open is closed.
#include "store/private_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "common/temp_dir.h"
#include "core/numbers/file_handle.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace dialer {
namespace private_files_test {

namespace fs = std::filesystem;
using store::OpenPrivateFile;
using store::PrivateOpen;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Write(const fs::path& path, PrivateOpen how, const std::string& bytes) {
  FileHandle file(OpenPrivateFile(path, how));
  if (!file) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

TEST(PrivateFiles, OpenAppendsReplacesOrCreatesOnlyNew) {
  test::TempDir dir;
  const fs::path path = dir.Path() / "list.txt";
  EXPECT_TRUE(Write(path, PrivateOpen::kAppend, "1\r\n"));
  EXPECT_TRUE(Write(path, PrivateOpen::kAppend, "2\r\n"));
  EXPECT_EQ(Read(path), "1\r\n2\r\n");
  EXPECT_FALSE(Write(path, PrivateOpen::kCreateNew, "x"));
  EXPECT_EQ(Read(path), "1\r\n2\r\n");
  EXPECT_TRUE(Write(path, PrivateOpen::kReplace, "3"));
  EXPECT_EQ(Read(path), "3");
  EXPECT_TRUE(Write(dir.Path() / "new.db", PrivateOpen::kCreateNew, ""));
  EXPECT_FALSE(Write(dir.Path() / "missing" / "x.txt", PrivateOpen::kAppend, "1"));
  EXPECT_FALSE(store::MakePrivateFolder(dir.Write("file", "x") / "data"));
}

#ifndef _WIN32

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 01000;
}

// The process's umask for one test: it only ever takes bits away, so the
// modes must come out the same under the loosest and the tightest.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(PrivateFiles, FolderAndFilesAreTightenedAndMadePrivateWhateverTheUmask) {
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    test::TempDir dir;
    const fs::path data = dir.Path() / "data";
    // As an older version left it: open to everyone on the machine.
    fs::create_directory(data);
    const fs::path labels = dir.Write("data/\xE6\xA0\x87\xE6\xB3\xA8.txt", "a\r\n");
    const fs::path journal = dir.Write("data/journal-1.db", "");
    fs::create_directory(data / "inner");
    ::chmod(data.c_str(), 0755);
    ::chmod(labels.c_str(), 0644);
    ::chmod(journal.c_str(), 0666);
    ::chmod((data / "inner").c_str(), 0755);
    Umask umask(mask);

    ASSERT_TRUE(store::MakePrivateFolder(data));
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(labels), 0600u);
    EXPECT_EQ(ModeOf(journal), 0600u);
    EXPECT_EQ(ModeOf(data / "inner"), 0755u);  // not the program's: left alone

    for (PrivateOpen how : {PrivateOpen::kAppend, PrivateOpen::kReplace, PrivateOpen::kCreateNew}) {
      const fs::path made = data / ("made-" + std::to_string(static_cast<int>(how)));
      ASSERT_TRUE(Write(made, how, "1"));
      EXPECT_EQ(ModeOf(made), 0600u) << made;
    }
    // A file opened to add to it is tightened too.
    ::chmod(labels.c_str(), 0644);
    ASSERT_TRUE(Write(labels, PrivateOpen::kAppend, "b\r\n"));
    EXPECT_EQ(ModeOf(labels), 0600u);

    const fs::path fresh = dir.Path() / "a" / "b";
    ASSERT_TRUE(store::MakePrivateFolder(fresh));
    EXPECT_EQ(ModeOf(fresh), 0700u);
  }
}

TEST(PrivateFiles, ALinkInTheFolderDoesNotLendItsTargetTheMode) {
  test::TempDir dir;
  const fs::path outside = dir.Write("outside.txt", "x");
  ::chmod(outside.c_str(), 0644);
  fs::create_directory(dir.Path() / "data");
  fs::create_symlink(outside, dir.Path() / "data" / "link.txt");
  ASSERT_TRUE(store::MakePrivateFolder(dir.Path() / "data"));
  EXPECT_EQ(ModeOf(outside), 0644u);
}

#endif

}  // namespace private_files_test
}  // namespace dialer
