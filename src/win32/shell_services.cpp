/*
 * Builds the file dialogs' filter text, switches file drops on and off and drains them, and runs
 * the open and save dialogs. Shell32, comdlg32 and ole32 are reached only through SystemFunction
 * lookups. Each dialog method starts OLE on the thread first, and ShellServices records whether
 * that worked, so its destructor undoes only what it started.
 */
#include "win32/shell_services.h"

#include <string>

#include "win32/gbk_codec.h"
#include "win32/system_library.h"

namespace dialer::win32 {

std::wstring DialogFilterText(std::span<const FileFilter> filters) {
  std::wstring text;
  for (const FileFilter& filter : filters) {
    // Each char of the pattern is widened on its own, so the pattern comes out right only when it
    // is ASCII, unlike the caption, which is decoded as GBK.
    const std::wstring pattern(filter.pattern.begin(), filter.pattern.end());
    text += GbkToWide(filter.caption) + L" (" + pattern + L")";
    text.push_back(L'\0');
    text += pattern;
    text.push_back(L'\0');
  }
  // With no filters the text is a single \0.
  text.push_back(L'\0');
  return text;
}

void AcceptDroppedFiles(HWND window, bool accept) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  SetWindowLongPtrW(window, GWL_EXSTYLE,
                    accept ? (style | WS_EX_ACCEPTFILES) : (style & ~WS_EX_ACCEPTFILES));
}

std::vector<std::filesystem::path> TakeDroppedFiles(HDROP drop) {
  using DragQueryFileFunction = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
  using DragFinishFunction = void(WINAPI*)(HDROP);
  // Looked up once per process. If DragQueryFileW is missing the list is empty, yet the drop is
  // still released whenever DragFinish is found.
  static const auto dragQueryFile =
      SystemFunction<DragQueryFileFunction>(L"shell32.dll", "DragQueryFileW");
  static const auto dragFinish = SystemFunction<DragFinishFunction>(L"shell32.dll", "DragFinish");
  std::vector<std::filesystem::path> paths;
  if (dragQueryFile != nullptr) {
    // Index 0xFFFFFFFF asks for the number of files. A null buffer asks for one path's length
    // without its terminator, hence the +1 room and the resize down to the length actually copied.
    const UINT count = dragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      const UINT length = dragQueryFile(drop, i, nullptr, 0);
      std::wstring path(length + 1, L'\0');
      path.resize(dragQueryFile(drop, i, path.data(), length + 1));
      paths.emplace_back(path);
    }
  }
  if (dragFinish != nullptr) dragFinish(drop);
  return paths;
}

ShellServices::~ShellServices() {
  using OleUninitializeFunction = void(WINAPI*)();
  if (!oleStarted_) return;
  if (const auto oleUninitialize =
          SystemFunction<OleUninitializeFunction>(L"ole32.dll", "OleUninitialize"))
    oleUninitialize();
}

void ShellServices::StartOle() {
  using OleInitializeFunction = HRESULT(WINAPI*)(LPVOID);
  // A failed OleInitialize leaves oleStarted_ false, so the next dialog tries again and the
  // destructor calls no OleUninitialize.
  if (oleStarted_) return;
  // The dialogs host shell views, which want the thread's OLE services.
  if (const auto oleInitialize =
          SystemFunction<OleInitializeFunction>(L"ole32.dll", "OleInitialize"))
    oleStarted_ = SUCCEEDED(oleInitialize(nullptr));
}

bool ShellServices::ShowSaveDialog(OPENFILENAMEW& dialog) {
  using GetSaveFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);
  StartOle();
  static const auto getSaveFileName =
      SystemFunction<GetSaveFileNameFunction>(L"comdlg32.dll", "GetSaveFileNameW");
  return getSaveFileName != nullptr && getSaveFileName(&dialog) != FALSE;
}

bool ShellServices::ShowOpenDialog(OPENFILENAMEW& dialog) {
  using GetOpenFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);
  StartOle();
  static const auto getOpenFileName =
      SystemFunction<GetOpenFileNameFunction>(L"comdlg32.dll", "GetOpenFileNameW");
  return getOpenFileName != nullptr && getOpenFileName(&dialog) != FALSE;
}

}  // namespace dialer::win32
