/*
 * Reads a small list file into GBK lines, noting its encoding and whether its last line has a line
 * end, and appends new lines in that same encoding. ReadTextListFile opens the file once to look
 * at its first and last bytes, then reads its text through ReadNumberFile and splits it with
 * FindLineEnds. AppendTextLines relies on that record to choose the encoding and whether to begin
 * with a line end, so it takes the result of reading the same file.
 */
#include "core/numbers/text_list_file.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/numbers/number_file.h"
#include "core/text/unicode.h"

namespace dialer {

TextListFile ReadTextListFile(const std::filesystem::path& path, const FileOpener& open,
                              const Utf16ToGbkFunction& toGbk) {
  TextListFile file;
  {
    FileHandle handle = open(path);
    if (handle == nullptr) return file;
    file.exists = true;
    char head[4];
    const std::size_t got = std::fread(head, 1, sizeof head, handle.get());
    file.hasBytes = got > 0;
    std::size_t markSize = 0;
    // Up to four leading bytes are enough for EncodingOf to tell a byte-order mark.
    file.encoding = EncodingOf(head, got, markSize);
    // A UTF-16 file ends in a unit of two bytes, LF in either order.
    const bool wide = file.encoding == Encoding::kUtf16Le || file.encoding == Encoding::kUtf16Be;
    char tail[2] = {};
    // If the seek or read fails, endsWithLineEnd keeps its default of true.
    if (std::fseek(handle.get(), wide ? -2 : -1, SEEK_END) == 0 &&
        std::fread(tail, 1, wide ? 2 : 1, handle.get()) == (wide ? 2u : 1u)) {
      // In little-endian the LF byte comes first and its zero byte second, as in 0A 00; big-endian
      // has them the other way round.
      const char last = file.encoding == Encoding::kUtf16Le ? tail[0] : wide ? tail[1] : tail[0];
      const char other = file.encoding == Encoding::kUtf16Le ? tail[1] : tail[0];
      file.endsWithLineEnd = last == '\n' && (!wide || other == 0);
    }
  }
  const NumberText text = ReadNumberFile(path, open, toGbk);
  const char* bytes = text.bytes.data.get();
  std::vector<std::uint64_t> ends;
  FindLineEnds(bytes, 0, text.end, ends);
  std::size_t start = 0;
  for (std::uint64_t end : ends) {
    file.lines.emplace_back(bytes + start, static_cast<std::size_t>(end) - start);
    if (end < text.end) start = static_cast<std::size_t>(end) + LineEndLength(bytes, end);
  }
  // A file with bytes but no text, such as one holding only a mark, takes new lines with no line
  // end before them.
  if (text.end == 0 && file.hasBytes) file.endsWithLineEnd = true;
  return file;
}

bool AppendTextLines(const std::filesystem::path& path, const TextListFile& file,
                     const TextList& lines, const AppendOpener& open,
                     const GbkPairsToUtf16Function& decodePairs) {
  // A missing or empty file is written as UTF-8.
  const Encoding encoding = file.hasBytes ? file.encoding : Encoding::kUtf8;
  // A CR LF first ends the file's unfinished last line, so the new line does not join it.
  std::string gbk = file.hasBytes && !file.endsWithLineEnd ? "\r\n" : "";
  for (const Text& line : lines) gbk += line + "\r\n";
  std::string bytes;
  switch (encoding) {
    case Encoding::kGbk:
      bytes = gbk;
      break;
    case Encoding::kUtf8:
      bytes = Utf16ToUtf8(GbkToUtf16(gbk, decodePairs));
      break;
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      bytes = Utf16ToBytes(GbkToUtf16(gbk, decodePairs), encoding == Encoding::kUtf16Be);
      break;
  }
  if (!file.hasBytes) bytes.insert(0, "\xEF\xBB\xBF");
  FileHandle handle = open(path);
  if (handle == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), handle.get()) == bytes.size();
  // Success needs both a full write and a clean close; release() hands the handle to fclose so it
  // is not closed twice.
  return std::fclose(handle.release()) == 0 && written;
}

}  // namespace dialer
