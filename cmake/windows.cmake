# The Windows build, cross-built with mingw-w64: the core and the Win32 front
# end. Nothing of Qt is looked for or built here.

add_library(dialer_warnings INTERFACE)
target_compile_options(dialer_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
add_library(dialer_strict INTERFACE)
target_link_libraries(dialer_strict INTERFACE dialer_warnings)
target_compile_options(dialer_strict INTERFACE -Wold-style-cast)

# One .exe with nothing beside it: the C++ runtime and winpthread go inside.
add_link_options(-static -static-libgcc -static-libstdc++)

add_library(dialer_core STATIC)
target_include_directories(dialer_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(dialer_core PRIVATE dialer_strict)
add_subdirectory(${PROJECT_SOURCE_DIR}/src/core ${PROJECT_BINARY_DIR}/src/core)

add_subdirectory(${PROJECT_SOURCE_DIR}/src/win32 ${PROJECT_BINARY_DIR}/src/win32)
add_subdirectory(${PROJECT_SOURCE_DIR}/src/start/win32 ${PROJECT_BINARY_DIR}/src/start/win32)

add_subdirectory(${PROJECT_SOURCE_DIR}/bench/win32 ${PROJECT_BINARY_DIR}/bench/win32)

enable_testing()
if(EXISTS ${PROJECT_SOURCE_DIR}/tests/win32/CMakeLists.txt)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/win32 ${PROJECT_BINARY_DIR}/tests/win32)
endif()

include(${PROJECT_SOURCE_DIR}/packaging/windows/packaging.cmake)
