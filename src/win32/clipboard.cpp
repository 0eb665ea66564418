#include "win32/clipboard.h"

#include <cstring>
#include <string>

#include "win32/gbk_codec.h"

namespace dialer::win32 {

void PutTextOnClipboard(HWND owner, std::string_view gbk) {
  const std::wstring wide = GbkToWide(gbk);
  // Without an owner window EmptyClipboard leaves no owner, and
  // SetClipboardData then fails.
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes)) {
    if (void* target = GlobalLock(memory)) {
      std::memcpy(target, wide.c_str(), bytes);
      GlobalUnlock(memory);
      // The clipboard owns the memory once it took it.
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

}  // namespace dialer::win32
