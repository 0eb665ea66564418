// list_probe: waits until the running batch-dialer.exe's list holds at least
// ROWS rows, then prints when it saw them (Unix time in ns, the clock a
// shell's `date +%s%N` reads) and the program's memory. Asking the list goes
// through the program's own message queue, so the answer comes only once the
// import has finished. Usage: list_probe ROWS
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>

#include "win32/window_ids.h"

namespace {

long long UnixNanoseconds() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const long long ticks = (static_cast<long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr long long kUnixEpochTicks = 116444736000000000LL;  // 1970 in 100 ns from 1601
  return (ticks - kUnixEpochTicks) * 100;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const long rows = std::wcstol(argv[1], nullptr, 10);
  HWND window = nullptr;
  for (int i = 0; i < 200 && window == nullptr; ++i) {
    window = FindWindowW(dialer::win32::kMainWindowClass, nullptr);
    if (window == nullptr) Sleep(50);
  }
  HWND list = window != nullptr
                  ? GetDlgItem(window, dialer::win32::ControlIdOf(dialer::ControlRole::NumberList))
                  : nullptr;
  if (list == nullptr) return 1;
  DWORD_PTR count = 0;
  for (;;) {
    if (SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 600000, &count) == 0)
      return 1;
    if (static_cast<long>(count) >= rows) break;
    Sleep(1);
  }
  const long long seen = UnixNanoseconds();
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (process != nullptr) {
    GetProcessMemoryInfo(process, &memory, sizeof memory);
    CloseHandle(process);
  }
  std::printf(
      "seen_ns=%lld rows=%lu working_set_kib=%llu peak_working_set_kib=%llu private_kib=%llu\n",
      seen, static_cast<unsigned long>(count),
      static_cast<unsigned long long>(memory.WorkingSetSize / 1024),
      static_cast<unsigned long long>(memory.PeakWorkingSetSize / 1024),
      static_cast<unsigned long long>(memory.PagefileUsage / 1024));
  return 0;
}
