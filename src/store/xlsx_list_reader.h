// Lists kept in .xlsx workbooks, read through minizip's unzip and zlib for the
// zip and expat for the XML. A sheet is parsed as it inflates, a chunk at a
// time; only the shared-string table is held whole, under caps. Nothing in a
// part may declare a DOCTYPE or an entity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/import/table_file_reader.h"

namespace dialer {

namespace store {

// How far a workbook may go before it is refused. The defaults are what a list
// can be; the tests shrink them to see each refusal on a small file.
struct XlsxLimits {
  // Bytes inflated from any one part and from all the parts read. A real
  // sheet of a million rows and a few columns inflates to a few hundred MB.
  std::uint64_t partBytes = std::uint64_t{1} << 30;
  std::uint64_t totalBytes = std::uint64_t{2} << 30;
  // Inflated over compressed bytes of a part, looked at once it has inflated
  // ratioFloor bytes. Sheets compress to a tenth or a twentieth; deflate's
  // own limit is about 1,032:1, which only a bomb comes near.
  std::uint64_t ratio = 400;
  std::uint64_t ratioFloor = std::uint64_t{1} << 20;
  std::size_t zipEntries = 10000;
  // Excel's own sheet: rows and columns.
  std::size_t rows = 1048576;
  std::size_t columns = 16384;
  // Cells handed over, the empty ones before a far column included: a few
  // bytes of XML must not become millions of cells.
  std::uint64_t cells = std::uint64_t{128} << 20;
  // One cell's text: Excel holds 32,767 characters, at most 4 UTF-8 bytes each.
  std::size_t cellBytes = 32767 * 4;
  std::size_t sharedStrings = std::size_t{1} << 23;
  std::uint64_t sharedStringBytes = std::uint64_t{256} << 20;
};

// A number cell's value as written in the sheet (`13800138000`,
// `1.3800138E10`): its exact digits when it is an integer of at most 15
// digits, a rounded number as written otherwise (a double holds no more, so
// further digits were lost before the file was written), text when it is no
// number at all.
HeldCell XlsxNumberCell(std::string_view written);

}  // namespace store

class XlsxListReader final : public TableFileReader {
 public:
  explicit XlsxListReader(store::XlsxLimits limits = {}) : limits_(limits) {}

  TableFileKind Recognise(const std::filesystem::path& path, const FileOpener& open) override;
  TableFileOutcome Read(const std::filesystem::path& path, const FileOpener& open,
                        const SheetChooser& choose, TableSink& sink, std::stop_token stop) override;

 private:
  store::XlsxLimits limits_;
};

}  // namespace dialer
