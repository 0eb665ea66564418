// The two messages on the phone link: the dial command the PC sends and the
// status reports the phone sends back. Plain GBK text, no framing either way.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/text/fixed_texts.h"
#include "core/text/text.h"

namespace dialer {

enum class StatusCode { Outgoing, Incoming, InCall, HungUp };

struct StatusCodeEntry {
  std::string_view bytes;  // as the phone sends it
  StatusCode code;
  std::string_view statusText;  // the label shown for it
};

// The phone's status codes, the one list of them. Compared in this order,
// byte for byte, letter case counting.
inline constexpr std::array<StatusCodeEntry, 4> kStatusCodes = {{
    {texts::kCodeOutgoing, StatusCode::Outgoing, texts::kStatusOutgoing},
    {texts::kCodeIncoming, StatusCode::Incoming, texts::kStatusIncoming},
    {texts::kCodeInCall, StatusCode::InCall, texts::kStatusInCall},
    {texts::kCodeHungUp, StatusCode::HungUp, texts::kStatusHungUp},
}};

constexpr std::size_t LongestStatusCode() {
  std::size_t longest = 0;
  for (const StatusCodeEntry& entry : kStatusCodes)
    longest = entry.bytes.size() > longest ? entry.bytes.size() : longest;
  return longest;
}

// "拨号;" followed by the number's bytes exactly as given; no terminator.
Text DialCommand(std::string_view number);

// The status codes found in the bytes of one read, in the order they came.
// The read is cut at its first zero byte and split at ";"; every field equal
// to a code counts once the CR and LF bytes before it are skipped (a phone
// that ends its reports with CR LF puts them in front of the next code);
// anything else is skipped. A read can hold several joined reports. An empty
// result means the read is not recognised. ReportStream keeps the start of a
// code that a read cut off.
std::vector<StatusCode> DecodeStatusCodes(std::string_view bytes);

// Whether the field is the start of a status code but shorter than it: what a
// read cut off in the middle of a code leaves.
bool IsProperStatusCodePrefix(std::string_view field);

// The field without the CR and LF bytes at its start.
std::string_view SkipLineEnds(std::string_view field);

// The label text shown for a code, e.g. "当前手机状态_正在通话".
std::string_view StatusText(StatusCode code);

}  // namespace dialer
