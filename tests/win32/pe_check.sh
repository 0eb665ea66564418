#!/usr/bin/env bash
# The Windows program is one 64-bit GUI .exe that needs nothing beside it:
# PE32+, the GUI subsystem, and imports from DLLs that every Windows has
# (no C++ runtime, no threads library, no toolkit).
#
# Usage: tests/win32/pe_check.sh OBJDUMP PROGRAM.exe
set -euo pipefail
objdump=$1
exe=$2
headers=$("$objdump" -p "$exe")
fail() { echo "FAIL: $*" >&2; echo "$headers" | grep -E 'Magic|Subsystem|DLL Name' >&2; exit 1; }

grep -qE '^Magic[[:space:]]+020b[[:space:]]+\(PE32\+\)' <<<"$headers" || fail "not PE32+"
grep -qE '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' <<<"$headers" ||
  fail "not a GUI program"

# Windows' own DLLs (msvcrt.dll included: the system's C runtime since
# Windows 2000); anything else would have to ship beside the program.
system_dlls=(advapi32.dll comctl32.dll comdlg32.dll gdi32.dll imm32.dll iphlpapi.dll
  kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll
  version.dll ws2_32.dll)
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]')
[ -n "$dlls" ] || fail "no imports found"
for dll in $dlls; do
  [[ " ${system_dlls[*]} " == *" $dll "* ]] || fail "imports $dll, which is not part of Windows"
done
echo "PE32+ GUI, imports:" $dlls

# One small file to hand on: under 2.5 MB (decimal, the stricter reading). It
# was 2 MB until the outcome labels, repeats and do-not-call list took it to
# just over 2,020,000 bytes.
size=$(stat -c %s "$exe")
[ "$size" -lt 2500000 ] || fail "the program is $size bytes, not under 2.5 MB"
echo "size: $size bytes"
