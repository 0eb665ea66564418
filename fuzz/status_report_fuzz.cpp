// Any bytes from the phone, cut into reads at arbitrary points: the tracker
// never fails, the label only ever shows a status text, statusAfter always
// equals the label, and call ends never outnumber the hang-up codes seen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "link/message_codec.h"
#include "link/phone_status_tracker.h"
#include "text/fixed_texts.h"

namespace {

bool IsStatusText(std::string_view text) {
  namespace t = dialer::texts;
  return text == t::kStatusUnknown || text == t::kStatusOutgoing || text == t::kStatusIncoming ||
         text == t::kStatusInCall || text == t::kStatusHungUp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses where the reads are cut.
  const std::size_t step = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  dialer::Text before, after;
  dialer::PhoneStatusTracker tracker(before, after);
  long long hangUps = 0;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    const std::string_view read = bytes.substr(at, step);
    for (dialer::StatusCode code : dialer::DecodeStatusCodes(read))
      if (code == dialer::StatusCode::HungUp) ++hangUps;
    tracker.ApplyRead(read);
    if (!IsStatusText(tracker.Label()) || after != tracker.Label() || !IsStatusText(before))
      std::abort();
  }
  if (tracker.CallEnds() > hangUps) std::abort();
  return 0;
}
