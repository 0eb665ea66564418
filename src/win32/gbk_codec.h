// GBK at the edge of the Windows program: texts are GBK bytes everywhere
// inside, and become UTF-16 only to be shown or put on the clipboard. Always
// code page 936, never the system's own, so the program is the same on an
// English Windows as on a Chinese one.
#pragma once

#include <string>
#include <string_view>

#include "core/text/text.h"

namespace dialer::win32 {

// Bytes GBK cannot read show as U+FFFD (GbkToUtf16 in core/text/unicode.h).
std::wstring GbkToWide(std::string_view gbk);
// Whole two-byte GBK characters to UTF-16, U+FFFD for each one code page 936
// leaves undefined. Safe on any thread.
std::u16string GbkPairsToUnits(std::string_view pairs);
// What GBK cannot hold becomes "?".
Text WideToGbk(std::wstring_view wide);
Text Utf16ToGbk(std::u16string_view units);

// False when the system cannot convert with code page 936 at all.
bool GbkCodecWorks();

}  // namespace dialer::win32
