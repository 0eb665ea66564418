// One byte stream from the phone fed to the tracker three ways: whole, in
// arbitrary reads, and in reads cut only where a report ends. Every way keeps
// the tracker's rules after every read; cut only at report ends, it gives the
// same codes, label and call ends as whole. Fed through a ReportStream, as the
// program does, arbitrary reads keep the stream's rules too, and a stream of
// whole reports (codes, junk fields, CR LF after them) gives the same codes
// wherever it is cut.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "checked_tracker.h"
#include "fuzz_input.h"

namespace {

using dialer::fuzz::CheckedTracker;

// Offsets just past each ";" that ends a field when the whole stream is one
// read (so not a ";" that is the second byte of a two-byte character). Zero
// bytes are walked over like any other byte here.
std::vector<std::size_t> ReportEnds(std::string_view stream) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < stream.size();) {
    if (stream[i] == ';') {
      ends.push_back(++i);
    } else {
      i += static_cast<unsigned char>(stream[i]) >= 0x80 ? 2 : 1;
    }
  }
  return ends;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dialer::fuzz::FuzzInput input(data, size);
  const std::string_view cuts = input.Bytes(input.Byte() % 16);
  const std::string_view stream = input.Rest();
  const auto cut = [&cuts](std::size_t i) {
    return static_cast<unsigned char>(cuts[i % cuts.size()]);
  };

  CheckedTracker whole;
  whole.Read(stream);

  // Arbitrary reads: sizes taken in turn from the cut bytes. Nothing is kept
  // between reads, so a report cut in two is lost; only the rules must hold.
  CheckedTracker arbitrary;
  for (std::size_t at = 0, i = 0; at < stream.size(); ++i) {
    const std::size_t length = cuts.empty() ? stream.size() : 1 + cut(i) % 32;
    arbitrary.Read(stream.substr(at, length));
    at += length;
  }

  CheckedTracker joined(true);
  for (std::size_t at = 0, i = 0; at < stream.size(); ++i) {
    const std::size_t length = cuts.empty() ? stream.size() : 1 + cut(i) % 32;
    joined.Read(stream.substr(at, length));
    at += length;
  }

  // A stream of whole reports made from the same bytes, cut the same way.
  constexpr std::string_view kReports[] = {"BCDH;", "DHDJ;", "ZZTH;", "DHGD;",  "ZZTH;\r\n",
                                           "DHGD;\r\n", "junk;", "x;", "\r\n;", "DH;"};
  std::string framed;
  for (char byte : stream) framed += kReports[static_cast<unsigned char>(byte) % std::size(kReports)];
  CheckedTracker framedWhole;
  framedWhole.Read(framed);
  CheckedTracker framedCut(true);
  for (std::size_t at = 0, i = 0; at < framed.size(); ++i) {
    const std::size_t length = cuts.empty() ? framed.size() : 1 + cut(i) % 8;
    framedCut.Read(std::string_view(framed).substr(at, length));
    at += length;
  }
  if (framedCut.Codes() != framedWhole.Codes()) std::abort();

  // Reads cut at report ends only: the cut bytes say, bit by bit, at which
  // ends (all of them when there are no cut bytes).
  std::vector<std::string_view> reads;
  std::size_t start = 0;
  const std::vector<std::size_t> ends = ReportEnds(stream);
  for (std::size_t j = 0; j < ends.size(); ++j) {
    const bool cutHere = cuts.empty() || (cut(j) >> (j / cuts.size() % 8) & 1) != 0;
    if (cutHere && ends[j] < stream.size()) {
      reads.push_back(stream.substr(start, ends[j] - start));
      start = ends[j];
    }
  }
  if (start < stream.size() || reads.empty()) reads.push_back(stream.substr(start));

  // A zero byte ends a read and what follows it in the same read is dropped.
  // Fed whole, the stream stops at its first zero; fed in reads, only the read
  // holding it stops there and later reads still count. So once the read that
  // holds the first zero is in, both must agree; the later reads may only add.
  CheckedTracker split;
  bool zeroSeen = false;
  for (std::string_view read : reads) {
    split.Read(read);
    if (zeroSeen) continue;
    zeroSeen = read.find('\0') != std::string_view::npos;
    if (zeroSeen && (split.Codes() != whole.Codes() || split.Label() != whole.Label() ||
                     split.CallEnds() != whole.CallEnds()))
      std::abort();
  }
  if (!zeroSeen && (split.Codes() != whole.Codes() || split.Label() != whole.Label() ||
                    split.CallEnds() != whole.CallEnds()))
    std::abort();
  const std::vector<dialer::StatusCode>& all = split.Codes();
  if (all.size() < whole.Codes().size() ||
      !std::equal(whole.Codes().begin(), whole.Codes().end(), all.begin()))
    std::abort();
  return 0;
}
