// The two messages on the phone link: the dial command the PC sends and the
// status reports the phone sends back. Plain GBK text, no framing either way.
#pragma once

#include <string_view>
#include <vector>

#include "core/text/text.h"

namespace dialer {

enum class StatusCode { Outgoing, Incoming, InCall, HungUp };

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

// The field without the CR and LF bytes at its start.
std::string_view SkipLineEnds(std::string_view field);

// The label text shown for a code, e.g. "当前手机状态_正在通话".
std::string_view StatusText(StatusCode code);

}  // namespace dialer
