#include "core/link/phone_status_tracker.h"

#include "core/text/fixed_texts.h"

namespace dialer {

PhoneStatusTracker::PhoneStatusTracker() : label_(texts::kStatusUnknown) {}

void PhoneStatusTracker::ApplyCodes(const std::vector<StatusCode>& codes) {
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
    if (code_ == StatusCode::InCall && code == StatusCode::HungUp) ++callEnds_;
    code_ = code;
  }
}

void PhoneStatusTracker::Release() {
  Text().swap(statusBefore_);
  Text().swap(statusAfter_);
}

}  // namespace dialer
