/*
 * Finds a system library already loaded, or else loads it from System32 alone, and then looks up
 * the named export.
 */
#include "win32/system_library.h"

namespace dialer::win32 {

FARPROC SystemFunctionAddress(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (module == nullptr) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module != nullptr ? GetProcAddress(module, name) : nullptr;
}

}  // namespace dialer::win32
