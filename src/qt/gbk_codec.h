// GBK at the widget edge. Everything inside the program is GBK bytes; only what
// a widget shows or what the user typed goes through here.
#pragma once

#include <QString>

#include "core/text/text.h"

namespace dialer {

// GBK bytes to display text. Bytes that are not GBK show as U+FFFD.
QString GbkToQString(std::string_view gbk);

// The same for a caption or box text: CR LF breaks the line.
QString GbkToMultiline(std::string_view gbk);

// Typed or system text to GBK. Characters GBK cannot hold become "?".
Text QStringToGbk(const QString& text);

// Whole two-byte GBK characters to UTF-16 (PlatformServices::GbkPairsToUtf16).
// Safe on any thread.
std::u16string GbkPairsToUtf16(std::string_view pairs);

// UTF-16 code units (host order) to GBK, with "?" for what GBK cannot hold.
Text Utf16ToGbk(std::u16string_view text);

// True when both directions work on this build (checked once at start).
bool GbkCodecWorks();

}  // namespace dialer
