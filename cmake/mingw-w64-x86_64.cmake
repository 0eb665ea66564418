# Cross-building the Windows program with Debian's mingw-w64 (the posix
# thread model, which std::thread and std::mutex of the core's tests need).
# Programs built here run under wine, so CTest and gtest_discover_tests can
# start them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DIALER_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DIALER_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DIALER_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DIALER_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DIALER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(DIALER_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${DIALER_WINE})
