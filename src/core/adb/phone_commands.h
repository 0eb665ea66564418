// The shell commands the adb link sends a phone. Each goes through the
// phone's shell, so whatever of a number reaches a command is limited to
// bytes that mean nothing to a shell and is quoted besides.
#pragma once

#include <string>
#include <string_view>

#include "core/text/text.h"

namespace dialer::adb {

// The number as the part of a tel: URI after the colon: digits, '*' and '+'
// kept, '#' written %23, everything else (spaces, dashes, letters, Chinese
// text) dropped. Empty when nothing is left.
std::string TelUriNumber(std::string_view number);

// `am start -a android.intent.action.CALL -d 'tel:...'`; empty when the
// number gives an empty URI (such a number is not sent).
std::string DialCommand(std::string_view number);

inline constexpr std::string_view kPollCommand = "dumpsys telephony.registry";
inline constexpr std::string_view kHangUpCommand = "input keyevent KEYCODE_ENDCALL";

}  // namespace dialer::adb
