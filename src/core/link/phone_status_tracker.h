// The phone's latest reported call state, as the status label shows it, and
// the two snapshots of that label the batch dialer compares.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/link/message_codec.h"
#include "core/text/text.h"

namespace dialer {

class PhoneStatusTracker {
 public:
  PhoneStatusTracker();

  // Applies the codes decoded from one read. Each code is a report of its
  // own: statusBefore takes the label, the label takes the code's text,
  // statusAfter takes the label. A read without a code leaves the label and
  // sets both snapshots to it.
  void ApplyCodes(const std::vector<StatusCode>& codes);
  // The same for the bytes of one read decoded on their own.
  void ApplyRead(std::string_view bytes) { ApplyCodes(DecodeStatusCodes(bytes)); }

  // The text the status label shows; "当前手机状态_未知" until the first report.
  const Text& Label() const { return label_; }
  // The label just before and just after the latest report; empty (absent)
  // until the first read.
  const Text& StatusBefore() const { return statusBefore_; }
  const Text& StatusAfter() const { return statusAfter_; }

  // Reports so far of a hang-up right after in call: the calls that ended.
  // Judged on the codes; the labels are only what the window shows.
  long long CallEnds() const { return callEnds_; }
  // A call that ended without ever being in call, where the link can tell
  // (an adb phone): it ends the call as a hang-up after in call would.
  void CountCallOver() { ++callEnds_; }

  // The exit step lets go of the two snapshots.
  void Release();

 private:
  Text statusBefore_;
  Text statusAfter_;
  Text label_;
  // The latest report's code; none before the first.
  std::optional<StatusCode> code_;
  long long callEnds_ = 0;
};

}  // namespace dialer
