// The phone's latest reported call state, as the status label shows it, and
// the two snapshots of that label the batch dialer compares.
#pragma once

#include <string_view>

#include "text/text.h"

namespace dialer {

class PhoneStatusTracker {
 public:
  // statusBefore and statusAfter are the program-wide snapshots; the tracker
  // writes both at every read and nothing else touches them.
  PhoneStatusTracker(Text& statusBefore, Text& statusAfter);

  // Applies the bytes of one read. Each status code in it is a report of its
  // own: statusBefore takes the label, the label takes the code's text,
  // statusAfter takes the label. A read without a code leaves the label and
  // sets both snapshots to it.
  void ApplyRead(std::string_view bytes);

  // The text the status label shows; "当前手机状态_未知" until the first report.
  const Text& Label() const { return label_; }

  // Reports so far that turned the label from in call to hung up.
  long long CallEnds() const { return callEnds_; }

 private:
  Text& statusBefore_;
  Text& statusAfter_;
  Text label_;
  long long callEnds_ = 0;
};

}  // namespace dialer
