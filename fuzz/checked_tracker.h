// A status tracker fed read by read, checked after every read against a model
// of the phone's reports written out plainly here: the codes in each read, the
// label, both snapshots and the call-end count.
#pragma once

#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/link/message_codec.h"
#include "core/link/phone_status_tracker.h"
#include "core/text/fixed_texts.h"

namespace dialer::fuzz {

inline bool IsStatusText(std::string_view text) {
  namespace t = dialer::texts;
  return text == t::kStatusUnknown || text == t::kStatusOutgoing || text == t::kStatusIncoming ||
         text == t::kStatusInCall || text == t::kStatusHungUp;
}

// The codes of one read: the bytes before its first zero, cut at each ";" that
// starts a character (a byte from 0x80 up takes the next byte with it).
inline std::vector<StatusCode> ModelCodes(std::string_view read) {
  read = read.substr(0, read.find('\0'));
  std::vector<StatusCode> codes;
  const auto field = [&codes](std::string_view f) {
    if (f == "BCDH") codes.push_back(StatusCode::Outgoing);
    if (f == "DHDJ") codes.push_back(StatusCode::Incoming);
    if (f == "ZZTH") codes.push_back(StatusCode::InCall);
    if (f == "DHGD") codes.push_back(StatusCode::HungUp);
  };
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < read.size()) {
    if (read[i] == ';') {
      field(read.substr(start, i - start));
      start = ++i;
    } else {
      i += static_cast<unsigned char>(read[i]) >= 0x80 ? 2 : 1;
    }
  }
  if (start < read.size()) field(read.substr(start));
  return codes;
}

inline std::string_view ModelText(StatusCode code) {
  switch (code) {
    case StatusCode::Outgoing:
      return texts::kStatusOutgoing;
    case StatusCode::Incoming:
      return texts::kStatusIncoming;
    case StatusCode::InCall:
      return texts::kStatusInCall;
    case StatusCode::HungUp:
      return texts::kStatusHungUp;
  }
  std::abort();
}

class CheckedTracker {
 public:
  // Applies one read as the program does on data from the phone, then checks.
  void Read(std::string_view bytes) {
    const std::vector<StatusCode> decoded = DecodeStatusCodes(bytes);
    if (decoded != ModelCodes(bytes)) std::abort();
    const long long endsBefore = tracker_.CallEnds();
    tracker_.ApplyRead(bytes);

    std::string_view labelBeforeLast = label_;
    for (StatusCode code : decoded) {
      labelBeforeLast = label_;
      if (label_ == texts::kStatusInCall && code == StatusCode::HungUp) ++callEnds_;
      label_ = ModelText(code);
      codes_.push_back(code);
    }

    const Text& label = tracker_.Label();
    if (!IsStatusText(label) || label != label_) std::abort();
    if (statusAfter_ != label || !IsStatusText(statusBefore_)) std::abort();
    if (statusBefore_ != (decoded.empty() ? label_ : labelBeforeLast)) std::abort();
    if (tracker_.CallEnds() < endsBefore || tracker_.CallEnds() != callEnds_) std::abort();
  }

  const Text& Label() const { return tracker_.Label(); }
  long long CallEnds() const { return tracker_.CallEnds(); }
  // Every code decoded so far, in order.
  const std::vector<StatusCode>& Codes() const { return codes_; }

 private:
  Text statusBefore_;
  Text statusAfter_;
  PhoneStatusTracker tracker_{statusBefore_, statusAfter_};
  std::string_view label_ = texts::kStatusUnknown;
  long long callEnds_ = 0;
  std::vector<StatusCode> codes_;
};

}  // namespace dialer::fuzz
