/*
 * Answers DPI questions through GetDpiForWindow and GetDpiForSystem when user32 has them.
 * Otherwise it falls back to the screen DC's vertical DPI, and then to the 96 design DPI.
 */
#include "win32/dpi.h"

#include "win32/system_library.h"

namespace dialer::win32 {
namespace {

UINT ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace

UINT DpiOfWindow(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  // Looked up once per process; a null pointer means the system lacks the function.
  static const auto getDpiForWindow =
      SystemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    // A zero result, as for an invalid window, falls back to the screen's DPI.
    if (dpi > 0) return dpi;
  }
  return ScreenDpi();
}

UINT SystemDpi() {
  using GetDpiForSystemFunction = UINT(WINAPI*)();
  static const auto getDpiForSystem =
      SystemFunction<GetDpiForSystemFunction>(L"user32.dll", "GetDpiForSystem");
  if (getDpiForSystem != nullptr) {
    const UINT dpi = getDpiForSystem();
    if (dpi > 0) return dpi;
  }
  return ScreenDpi();
}

}  // namespace dialer::win32
