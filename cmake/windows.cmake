# The Windows build, cross-built with mingw-w64: the Win32 front end over the
# core the root already declared. Nothing of Qt is looked for or built here.

# One .exe with nothing beside it: the C++ runtime and winpthread go inside.
add_link_options(-static -static-libgcc -static-libstdc++)

add_subdirectory(${PROJECT_SOURCE_DIR}/src/win32 ${PROJECT_BINARY_DIR}/src/win32)
add_subdirectory(${PROJECT_SOURCE_DIR}/src/start/win32 ${PROJECT_BINARY_DIR}/src/start/win32)

add_subdirectory(${PROJECT_SOURCE_DIR}/bench/win32 ${PROJECT_BINARY_DIR}/bench/win32)

enable_testing()
if(EXISTS ${PROJECT_SOURCE_DIR}/tests/win32/CMakeLists.txt)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/win32 ${PROJECT_BINARY_DIR}/tests/win32)
endif()

include(${PROJECT_SOURCE_DIR}/packaging/windows/packaging.cmake)
