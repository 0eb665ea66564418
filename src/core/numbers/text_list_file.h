// The program's small list files in its data folder (标注.txt, 免打扰.txt):
// one entry a line, read as a number file is (GBK unless a byte-order mark
// says UTF-8 or UTF-16), added to a line at a time in the file's own
// encoding, so that a file the user edits by hand keeps the form they gave it.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/numbers/file_handle.h"
#include "core/numbers/unicode_to_gbk.h"
#include "core/text/text.h"
#include "core/text/unicode.h"

namespace dialer {

struct TextListFile {
  TextList lines;  // GBK, every line of the text, empty ones included
  Encoding encoding = Encoding::kGbk;
  // The file could be opened: it exists.
  bool exists = false;
  // The file has bytes: it exists and is not empty, though its text may be.
  bool hasBytes = false;
  // The last line has its line end, so a new line goes right after it.
  bool endsWithLineEnd = true;
};

// The file's lines; no lines and no bytes when it is missing or unreadable.
TextListFile ReadTextListFile(const std::filesystem::path& path, const FileOpener& open,
                              const Utf16ToGbkFunction& toGbk);

// Opens a file for appending, made when missing; null when it cannot be.
using AppendOpener = std::function<FileHandle(const std::filesystem::path& path)>;

// Adds the lines (GBK) at the end of the file as read into `file`, in its
// encoding, with CR LF line ends; a file with no bytes is begun as UTF-8 with
// a mark, which Notepad and every Linux editor show right. False when the
// file could not be written.
bool AppendTextLines(const std::filesystem::path& path, const TextListFile& file,
                     const TextList& lines, const AppendOpener& open,
                     const GbkPairsToUtf16Function& decodePairs);

}  // namespace dialer
