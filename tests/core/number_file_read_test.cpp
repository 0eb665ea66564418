// Files that are not number files: a large file is read only as far as its
// text goes, and a UTF-8 or UTF-16 file converted in pieces reads as if
// converted whole.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "common/platform_calls.h"
#include "common/reference_lines.h"
#include "common/reference_utf8.h"
#include "core/numbers/number_file.h"
#include "core/numbers/row_store.h"

namespace dialer {
namespace number_file_read_test {

namespace fs = std::filesystem;

class ScratchFile {
 public:
  explicit ScratchFile(const std::string& bytes) {
    std::string pattern = (fs::temp_directory_path() / "number-read-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    path_ = pattern;
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~ScratchFile() { fs::remove(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// What this process has read through the system so far; -1 where the system
// does not tell.
long long BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

TextList Numbers(const RowStore& store) {
  TextList numbers;
  for (int row = 0; row < store.RowCount(); ++row)
    numbers.push_back(store.CellText(row, NumberColumn));
  return numbers;
}

// ASCII as is, anything else "?", one for a whole surrogate pair: a converter
// that shows whether a pair was cut in two.
Text AsciiOrQuestionMark(std::u16string_view units) {
  Text text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    text.push_back(units[i] < 0x80 ? static_cast<char>(units[i]) : '?');
    if ((units[i] & 0xFC00) == 0xD800 && i + 1 < units.size() && (units[i + 1] & 0xFC00) == 0xDC00)
      ++i;
  }
  return text;
}

struct RandomCase {
  const char* name;
  std::string mark;
};

class RandomFileTest : public testing::TestWithParam<RandomCase> {};

// 16 MiB of random bytes holds zero bytes (and zero characters) early on; the
// read stops at the first piece that holds one.
TEST_P(RandomFileTest, ReadStopsWhereTheTextEnds) {
  const std::string& mark = GetParam().mark;
  const std::string bytes = mark + RandomBytes(16 << 20, 7);
  // Where the text ends, and the text up to there.
  std::size_t textEnd = 0;
  Text text;
  if (mark.size() == 2) {
    std::u16string units;
    for (textEnd = 2; textEnd + 1 < bytes.size(); textEnd += 2) {
      const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[textEnd]) |
                                              static_cast<unsigned char>(bytes[textEnd + 1]) << 8);
      if (unit == 0) break;
      units.push_back(unit);
    }
    text = AsciiOrQuestionMark(units);
  } else {
    textEnd = bytes.find('\0');
    text = bytes.substr(mark.size(), textEnd - mark.size());
    if (!mark.empty()) text = AsciiOrQuestionMark(test::ReferenceUtf8(text));
  }
  ASSERT_LT(textEnd, bytes.size() / 16);
  ScratchFile file(bytes);

  RowStore store;
  const long long readBefore = BytesReadSoFar();
  ImportNumberFile(store, file.Path(), test::OpenForReading, AsciiOrQuestionMark);
  const long long read = BytesReadSoFar() - readBefore;

  EXPECT_EQ(Numbers(store), test::ReferenceLines(text));
  EXPECT_LE(store.HeldBytes(), text.size() + 5 * static_cast<std::size_t>(store.RowCount()) + 256);
  if (readBefore >= 0) {
    EXPECT_LE(read, static_cast<long long>(textEnd + 2 * kReadPieceBytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Marks, RandomFileTest,
                         testing::Values(RandomCase{"NoMark", ""},
                                         RandomCase{"Utf16LittleEndian", "\xFF\xFE"},
                                         RandomCase{"Utf8", "\xEF\xBB\xBF"}),
                         [](const testing::TestParamInfo<RandomCase>& p) { return p.param.name; });

// Reading in pieces gives what decoding the whole file at once gives, wherever
// the pieces cut a mark, a character, a line end or a zero.
TEST(NumberFileReadTest, PiecesReadLikeTheWholeFile) {
  using namespace std::string_literals;
  const std::string alphabet =
      "\xFF\xFE\xEF\xBB\xBF\xD8\xDC\x81\r\n\0"
      "1\xE5\xBC\xA0\xF0\x9F\x98\x80\xC2\xED\xF4\x90"s;
  const std::string marks[] = {"", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"};
  std::mt19937 random(5);
  auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int round = 0; round < 400; ++round) {
    std::string bytes = marks[pick(4)];
    const std::size_t length = pick(40);
    for (std::size_t i = 0; i < length; ++i) bytes += alphabet[pick(alphabet.size())];
    RowStore whole;
    whole.AppendNumberFile(ByteBlock::Copy(bytes), AsciiOrQuestionMark);
    ScratchFile file(bytes);
    const std::size_t piece = 1 + pick(9);
    RowStore pieces;
    pieces.AppendNumberText(
        ReadNumberFile(file.Path(), test::OpenForReading, AsciiOrQuestionMark, piece));
    ASSERT_EQ(Numbers(pieces), Numbers(whole))
        << testing::PrintToString(bytes) << " in pieces of " << piece;
  }
}

std::string Utf16LittleEndian(std::u16string_view units) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// A long file is converted a piece at a time; a surrogate pair on the border
// of two pieces is still one character, at either parity.
TEST(ConvertedFileTest, PairsOnPieceBordersStayWhole) {
  for (const bool utf8 : {false, true}) {
    for (const bool lead : {false, true}) {
      std::string bytes;
      if (utf8) {
        bytes = lead ? "\xEF\xBB\xBF"
                       "1"
                     : "\xEF\xBB\xBF";
        for (int i = 0; i < 50000; ++i) bytes += "\xF0\x9F\x98\x80";
        bytes += "\r\n2";
      } else {
        std::u16string units = lead ? u"1" : u"";
        for (int i = 0; i < 50000; ++i) units += u"\U0001F600";
        bytes = Utf16LittleEndian(units + u"\r\n2");
      }
      ScratchFile file(bytes);
      RowStore store;
      ImportNumberFile(store, file.Path(), test::OpenForReading, AsciiOrQuestionMark);
      const Text first = (lead ? "1" : "") + std::string(50000, '?');
      ASSERT_EQ(store.RowCount(), 2) << utf8 << lead;
      const Text shown = store.CellText(0, NumberColumn);
      // A cut pair would show as two "?".
      EXPECT_EQ(shown.size(), first.size()) << utf8 << lead;
      EXPECT_TRUE(shown == first) << utf8 << lead;
      EXPECT_EQ(store.CellText(1, NumberColumn), "2");
    }
  }
}

}  // namespace number_file_read_test
}  // namespace dialer
