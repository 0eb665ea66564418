// Functions of Windows' own libraries looked up when first needed. The
// program starts faster without shell32, comdlg32 and ole32 loaded (they are
// needed only for a drop or the open dialog), and functions of newer Windows
// (the DPI ones) are simply absent on older ones.
#pragma once

#include <windows.h>

namespace dialer::win32 {

// Loads the library from the system folder only (never from the program's
// folder or the current one). Null when the library or the function is
// missing.
FARPROC SystemFunctionAddress(const wchar_t* library, const char* name);

template <typename Function>
Function SystemFunction(const wchar_t* library, const char* name) {
  // GetProcAddress gives a generic pointer; the name says which type it has.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemFunctionAddress(library, name)));
}

}  // namespace dialer::win32
