// The clipboard, as Unicode text: Windows makes the code-page formats from it
// for programs that ask for those, so the number pastes right on a Windows of
// any language.
#pragma once

#include <windows.h>

#include <string_view>

namespace dialer::win32 {

// The GBK text as the clipboard's only content. Nothing changes when another
// program holds the clipboard open.
void PutTextOnClipboard(HWND owner, std::string_view gbk);

}  // namespace dialer::win32
