#!/usr/bin/env bash
# Which layer may include what. The core includes the C++ standard library and
# its own headers, nothing else: no toolkit, no operating system header, no
# front end, no start-up, no store; and it never asks which platform it is
# built for (it reaches the platform through PlatformServices). A front end includes nothing of the other one
# nor of a store; a store includes the core, SQLite and a few file calls only.
# Usage: tests/layering_check.sh SRC_DIR   (exit 1 and a line per fault)
set -euo pipefail
src=${1:?usage: layering_check.sh SRC_DIR}
[ -d "$src/core" ] || { echo "no core under $src"; exit 1; }

# The headers of the C++ standard library (C++20), the C ones in their <c...> form.
standard_headers="
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
condition_variable coroutine deque exception execution filesystem format forward_list fstream
functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list
locale map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
stdexcept stop_token streambuf string string_view strstream syncstream system_error thread tuple
type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef
cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
"
declare -A standard=()
for header in $standard_headers; do standard[$header]=1; done

faults=0
fault() {
  echo "$1: $2"
  faults=$((faults + 1))
}

# Prints "file:line:kind:name" for every include of the files under a folder;
# kind is < or " (or ? for an include this check cannot read).
includes_under() {
  local folder=$1
  [ -d "$folder" ] || return 0
  find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \
    -o -name '*.inc' -o -name '*.rc' \) -print0 | sort -z |
    xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include' |
    sed -E 's/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include(_next)?[[:space:]]*/\1:/' |
    while IFS= read -r line; do
      local where=${line%%:*}
      local rest=${line#*:}
      where="$where:${rest%%:*}"
      rest=${rest#*:}
      case $rest in
        \<*\>*) name=${rest#<}; echo "$where:<:${name%%>*}" ;;
        \"*\"*) name=${rest#\"}; echo "$where:\":${name%%\"*}" ;;
        *) echo "$where:?:$rest" ;;
      esac
    done
}

while IFS=: read -r file line kind name; do
  at="${file#"$src"/}:$line"
  case $kind in
    '<') [ -n "${standard[$name]:-}" ] || fault "$at" "core includes <$name>, not of the C++ standard library" ;;
    '"')
      case $name in
        core/*) ;;
        qt/* | win32/* | start/* | store/*) fault "$at" "core includes the front end, store or start-up header \"$name\"" ;;
        *) fault "$at" "core includes \"$name\"; core headers are included as \"core/...\"" ;;
      esac
      ;;
    *) fault "$at" "core include this check cannot read: $name" ;;
  esac
done < <(includes_under "$src/core")

# A platform choice in the core: a conditional on a platform's or compiler's macro.
while IFS= read -r hit; do
  fault "${hit%%:*}:$(cut -d: -f2 <<<"$hit")" "core chooses a platform: $(cut -d: -f3- <<<"$hit" | sed -E 's/^[[:space:]]+//')"
done < <(cd "$src" && find core -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \
  -o -name '*.inc' \) -print0 | sort -z |
  xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif|elifdef|elifndef)\b.*(_WIN32|_WIN64|__linux__|__APPLE__|_MSC_VER|__MINGW)' || true)

check_front_end() {
  local self=$1 other=$2
  while IFS=: read -r file line kind name; do
    at="${file#"$src"/}:$line"
    case $name in
      "$other"/*) fault "$at" "the $self front end includes the $other front end's \"$name\"" ;;
    esac
  done < <(includes_under "$src/$self")
}
check_front_end qt win32
check_front_end win32 qt
check_front_end qt store
check_front_end win32 store

# A store includes the core, the standard library, SQLite, libxlsxwriter, expat,
# minizip and zlib and,
# for files, the few system headers named here (windows.h for the file calls
# that replace a file whole and tell a file open elsewhere); nothing of a
# front end or a start-up.
store_system_headers=" sqlite3.h xlsxwriter.h expat.h minizip/unzip.h minizip/ioapi.h zlib.h fcntl.h unistd.h io.h sys/stat.h windows.h "
while IFS=: read -r file line kind name; do
  at="${file#"$src"/}:$line"
  case $kind in
    '<')
      [ -n "${standard[$name]:-}" ] || [[ $store_system_headers == *" $name "* ]] ||
        fault "$at" "store includes <$name>, not of the standard library, the listed libraries or the file calls"
      ;;
    '"')
      case $name in
        core/* | store/*) ;;
        *) fault "$at" "store includes \"$name\"; it reaches only the core and itself" ;;
      esac
      ;;
    *) fault "$at" "store include this check cannot read: $name" ;;
  esac
done < <(includes_under "$src/store")

if [ "$faults" -gt 0 ]; then
  echo "layering check: $faults fault(s): includes out of place or platform choices in the core"
  exit 1
fi
echo "layering check: every include in its place"
