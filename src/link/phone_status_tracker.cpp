#include "link/phone_status_tracker.h"

#include "link/message_codec.h"
#include "text/fixed_texts.h"

namespace dialer {

PhoneStatusTracker::PhoneStatusTracker(Text& statusBefore, Text& statusAfter)
    : statusBefore_(statusBefore), statusAfter_(statusAfter), label_(texts::kStatusUnknown) {}

void PhoneStatusTracker::ApplyRead(std::string_view bytes) {
  const std::vector<StatusCode> codes = DecodeStatusCodes(bytes);
  if (codes.empty()) {
    statusBefore_ = label_;
    statusAfter_ = label_;
    return;
  }
  // Reports that came joined in one read are each applied in turn, so a hang-up
  // right behind an in-call report is still seen as the end of a call.
  for (StatusCode code : codes) {
    statusBefore_ = label_;
    label_ = StatusText(code);
    statusAfter_ = label_;
    if (CompareText(statusBefore_, texts::kStatusInCall) == 0 &&
        CompareText(statusAfter_, texts::kStatusHungUp) == 0)
      ++callEnds_;
  }
}

}  // namespace dialer
