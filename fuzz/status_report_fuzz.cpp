// Any bytes from the phone, cut into reads at arbitrary points: the tracker
// never fails, the label only ever shows a status text, the snapshots agree
// with the label, call ends never go down and never outnumber the hang-up
// codes seen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "checked_tracker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses where the reads are cut.
  const std::size_t step = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  dialer::fuzz::CheckedTracker tracker;
  long long hangUps = 0;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    const std::string_view read = bytes.substr(at, step);
    for (dialer::StatusCode code : dialer::DecodeStatusCodes(read))
      if (code == dialer::StatusCode::HungUp) ++hangUps;
    tracker.Read(read);
  }
  if (tracker.CallEnds() > hangUps) std::abort();
  return 0;
}
