// Zip archives made byte by byte for the reader's tests, with zlib for the
// deflating and the CRC: a fixture can then lie where a damaged or hostile
// file lies (a wrong CRC, an encryption flag, a cut).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dialer::test {

// One member of the archive to build. `bytes` are the uncompressed contents; `deflate` chooses
// method 8 (raw deflate) over method 0 (stored). `encryptedFlag` only sets general-purpose bit 0
// and encrypts nothing. `wrongCrc` flips the CRC's lowest bit in both headers.
struct ZipEntry {
  std::string name;
  std::string bytes;
  bool deflate = true;
  bool encryptedFlag = false;
  bool wrongCrc = false;
};

// Appends the low `bytes` bytes of `value`, least significant first. For example, 0x04034b50 with
// 4 gives 50 4B 03 04. Bits above the requested width are dropped.
inline void PutLittle(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Window bits of -15 give a raw deflate stream with no zlib header or trailer, as zip method 8
// stores it. The output is sized by deflateBound, so a single Z_FINISH call fits everything, and
// it is then trimmed to total_out.
inline std::string RawDeflate(const std::string& bytes) {
  z_stream stream = {};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline std::string MakeZip(const std::vector<ZipEntry>& entries) {
  std::string out;
  std::string directory;
  for (const ZipEntry& entry : entries) {
    const std::string stored = entry.deflate ? RawDeflate(entry.bytes) : entry.bytes;
    // The CRC is taken over the uncompressed bytes, as the format asks, even when the stored data
    // is deflated.
    std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()),
                                         static_cast<uInt>(entry.bytes.size())));
    if (entry.wrongCrc) crc ^= 1;
    // Writes either a local header or a central directory entry. Both carry the same flags, CRC
    // and sizes, so a lie stays consistent between them. The central form adds "version made by"
    // and, after the extra length, the comment length, disk number, attributes and the local
    // header's offset.
    const auto header = [&](std::string& to, bool central, std::size_t offset) {
      PutLittle(to, central ? 0x02014b50 : 0x04034b50, 4);
      if (central) PutLittle(to, 20, 2);
      PutLittle(to, 20, 2);
      PutLittle(to, entry.encryptedFlag ? 1 : 0, 2);
      PutLittle(to, entry.deflate ? 8 : 0, 2);
      PutLittle(to, 0, 4);  // time and date
      PutLittle(to, crc, 4);
      PutLittle(to, stored.size(), 4);
      PutLittle(to, entry.bytes.size(), 4);
      PutLittle(to, entry.name.size(), 2);
      PutLittle(to, 0, 2);
      if (central) {
        PutLittle(to, 0, 2);
        PutLittle(to, 0, 2);
        PutLittle(to, 0, 2);
        PutLittle(to, 0, 4);
        PutLittle(to, offset, 4);
      }
      to += entry.name;
    };
    // Taken before the local header is written, so the central entry points at its signature.
    const std::size_t offset = out.size();
    header(out, false, 0);
    out += stored;
    header(directory, true, offset);
  }
  const std::size_t directoryAt = out.size();
  out += directory;
  // End of central directory: the first 4 zero bytes cover both disk numbers. Then come the entry
  // counts (16-bit), the directory size and its start offset, and an empty comment.
  PutLittle(out, 0x06054b50, 4);
  PutLittle(out, 0, 4);
  PutLittle(out, entries.size(), 2);
  PutLittle(out, entries.size(), 2);
  PutLittle(out, directory.size(), 4);
  PutLittle(out, directoryAt, 4);
  PutLittle(out, 0, 2);
  return out;
}

}  // namespace dialer::test
