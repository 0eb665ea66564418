// The window's DPI, for a per-monitor aware program. The functions that give
// it are looked up at run time: Windows before 10 (1607) lacks them, and the
// program then scales by the system's DPI.
#pragma once

#include <windows.h>

namespace dialer::win32 {

inline constexpr int kDesignDpi = 96;

// The DPI of the monitor the window is on.
UINT DpiOfWindow(HWND window);
// The DPI the stock GUI font was made for.
UINT SystemDpi();

// A design length in pixels at the given DPI.
inline int Scale(int designPixels, UINT dpi) {
  return MulDiv(designPixels, static_cast<int>(dpi), kDesignDpi);
}

}  // namespace dialer::win32
