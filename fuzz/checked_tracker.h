// A status tracker fed read by read, checked after every read against a model
// of the phone's reports written out plainly here: the codes in each read, the
// label, both snapshots and the call-end count.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/message_codec.h"
#include "core/link/phone_status_tracker.h"
#include "core/link/report_stream.h"
#include "core/text/fixed_texts.h"

namespace dialer::fuzz {

inline bool IsStatusText(std::string_view text) {
  namespace t = dialer::texts;
  return text == t::kStatusUnknown || text == t::kStatusOutgoing || text == t::kStatusIncoming ||
         text == t::kStatusInCall || text == t::kStatusHungUp;
}

// The codes of one read: the bytes before its first zero, cut at each ";" that
// starts a character (a byte from 0x80 up takes the next byte with it); CR and
// LF at the start of a field do not count.
inline std::vector<StatusCode> ModelCodes(std::string_view read) {
  read = read.substr(0, read.find('\0'));
  std::vector<StatusCode> codes;
  const auto field = [&codes](std::string_view f) {
    while (!f.empty() && (f.front() == '\r' || f.front() == '\n')) f.remove_prefix(1);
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
  // joinSplitCodes: reads go through a ReportStream, as the program feeds
  // them, so the start of a code cut off at the end of a read waits for the
  // next one. Otherwise each read is decoded on its own.
  explicit CheckedTracker(bool joinSplitCodes = false) : joinSplitCodes_(joinSplitCodes) {}

  // Applies one read as the program does on data from the phone, then checks.
  void Read(std::string_view bytes) {
    std::vector<StatusCode> decoded;
    if (joinSplitCodes_) {
      const std::string joined = std::string(stream_.Held()).append(bytes);
      decoded = stream_.Feed(bytes);
      if (decoded != ModelCodes(joined)) std::abort();
      if (stream_.Held().size() > ReportStream::kMaxHeld) std::abort();
      const std::string_view held = stream_.Held();
      if (!held.empty() && !IsCodeStart(held)) std::abort();
    } else {
      decoded = DecodeStatusCodes(bytes);
      if (decoded != ModelCodes(bytes)) std::abort();
    }
    const long long endsBefore = tracker_.CallEnds();
    tracker_.ApplyCodes(decoded);

    std::string_view labelBeforeLast = label_;
    for (StatusCode code : decoded) {
      labelBeforeLast = label_;
      if (label_ == texts::kStatusInCall && code == StatusCode::HungUp) ++callEnds_;
      label_ = ModelText(code);
      codes_.push_back(code);
    }

    const Text& label = tracker_.Label();
    if (!IsStatusText(label) || label != label_) std::abort();
    if (tracker_.StatusAfter() != label || !IsStatusText(tracker_.StatusBefore())) std::abort();
    if (tracker_.StatusBefore() != (decoded.empty() ? label_ : labelBeforeLast)) std::abort();
    if (tracker_.CallEnds() < endsBefore || tracker_.CallEnds() != callEnds_) std::abort();
  }

  const Text& Label() const { return tracker_.Label(); }
  long long CallEnds() const { return tracker_.CallEnds(); }
  // Every code decoded so far, in order.
  const std::vector<StatusCode>& Codes() const { return codes_; }

 private:
  static bool IsCodeStart(std::string_view held) {
    for (std::string_view code : {"BCDH", "DHDJ", "ZZTH", "DHGD"})
      if (held.size() < code.size() && code.substr(0, held.size()) == held) return true;
    return false;
  }

  bool joinSplitCodes_;
  ReportStream stream_;
  PhoneStatusTracker tracker_;
  std::string_view label_ = texts::kStatusUnknown;
  long long callEnds_ = 0;
  std::vector<StatusCode> codes_;
};

}  // namespace dialer::fuzz
