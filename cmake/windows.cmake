# The Windows build, cross-built with mingw-w64: the Win32 front end over the
# core the root already declared. Nothing of Qt is looked for or built here.

# One .exe with nothing beside it: the C++ runtime and winpthread go inside.
add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--gc-sections)
add_compile_options(-ffunction-sections -fdata-sections)

# SQLite, built once per build folder from Debian's own sqlite3 source package
# (scripts/build-sqlite-windows), linked statically like everything else.
# A change to the script builds it anew.
file(MD5 ${PROJECT_SOURCE_DIR}/scripts/build-sqlite-windows sqliteScriptHash)
string(SUBSTRING ${sqliteScriptHash} 0 8 sqliteScriptHash)
set(DIALER_SQLITE_DIR ${PROJECT_BINARY_DIR}/sqlite-mingw-${sqliteScriptHash})
if(NOT EXISTS ${DIALER_SQLITE_DIR}/lib/libsqlite3.a)
  message(STATUS "Building SQLite for Windows from Debian's source package")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-sqlite-windows ${DIALER_SQLITE_DIR}
                  RESULT_VARIABLE sqliteBuilt)
  if(NOT sqliteBuilt EQUAL 0)
    message(FATAL_ERROR "SQLite for Windows could not be built (scripts/build-sqlite-windows)")
  endif()
endif()
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION ${DIALER_SQLITE_DIR}/lib/libsqlite3.a
  INTERFACE_INCLUDE_DIRECTORIES ${DIALER_SQLITE_DIR}/include)

# libxlsxwriter the same way, from Debian's libxlsxwriter source package
# (scripts/build-xlsxwriter-windows), over the zlib of libz-mingw-w64-dev.
file(MD5 ${PROJECT_SOURCE_DIR}/scripts/build-xlsxwriter-windows xlsxwriterScriptHash)
string(SUBSTRING ${xlsxwriterScriptHash} 0 8 xlsxwriterScriptHash)
set(DIALER_XLSXWRITER_DIR ${PROJECT_BINARY_DIR}/xlsxwriter-mingw-${xlsxwriterScriptHash})
if(NOT EXISTS ${DIALER_XLSXWRITER_DIR}/lib/libxlsxwriter.a)
  message(STATUS "Building libxlsxwriter for Windows from Debian's source package")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-xlsxwriter-windows
                          ${DIALER_XLSXWRITER_DIR}
                  RESULT_VARIABLE xlsxwriterBuilt)
  if(NOT xlsxwriterBuilt EQUAL 0)
    message(FATAL_ERROR
            "libxlsxwriter for Windows could not be built (scripts/build-xlsxwriter-windows)")
  endif()
endif()
add_library(Xlsxwriter::Xlsxwriter STATIC IMPORTED)
set_target_properties(Xlsxwriter::Xlsxwriter PROPERTIES
  IMPORTED_LOCATION ${DIALER_XLSXWRITER_DIR}/lib/libxlsxwriter.a
  INTERFACE_INCLUDE_DIRECTORIES ${DIALER_XLSXWRITER_DIR}/include
  INTERFACE_LINK_LIBRARIES z)

# minizip's unzip and expat for the .xlsx list reader, the same way, from
# Debian's zlib and expat source packages (scripts/build-xlsxreader-windows).
file(MD5 ${PROJECT_SOURCE_DIR}/scripts/build-xlsxreader-windows xlsxreaderScriptHash)
string(SUBSTRING ${xlsxreaderScriptHash} 0 8 xlsxreaderScriptHash)
set(DIALER_XLSXREADER_DIR ${PROJECT_BINARY_DIR}/xlsxreader-mingw-${xlsxreaderScriptHash})
if(NOT EXISTS ${DIALER_XLSXREADER_DIR}/lib/libexpat.a)
  message(STATUS "Building minizip and expat for Windows from Debian's source packages")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-xlsxreader-windows
                          ${DIALER_XLSXREADER_DIR}
                  RESULT_VARIABLE xlsxreaderBuilt)
  if(NOT xlsxreaderBuilt EQUAL 0)
    message(FATAL_ERROR
            "minizip and expat for Windows could not be built (scripts/build-xlsxreader-windows)")
  endif()
endif()
add_library(Minizip::Minizip STATIC IMPORTED)
set_target_properties(Minizip::Minizip PROPERTIES
  IMPORTED_LOCATION ${DIALER_XLSXREADER_DIR}/lib/libminizip.a
  INTERFACE_INCLUDE_DIRECTORIES ${DIALER_XLSXREADER_DIR}/include
  INTERFACE_LINK_LIBRARIES z)
add_library(EXPAT::EXPAT STATIC IMPORTED)
set_target_properties(EXPAT::EXPAT PROPERTIES
  IMPORTED_LOCATION ${DIALER_XLSXREADER_DIR}/lib/libexpat.a
  INTERFACE_INCLUDE_DIRECTORIES ${DIALER_XLSXREADER_DIR}/include
  INTERFACE_COMPILE_DEFINITIONS XML_STATIC)

# The session journal, the results export and the list reader over them.
add_library(dialer_store STATIC)
target_link_libraries(dialer_store PUBLIC dialer_core SQLite::SQLite3 Xlsxwriter::Xlsxwriter
  Minizip::Minizip EXPAT::EXPAT PRIVATE dialer_strict)
add_subdirectory(${PROJECT_SOURCE_DIR}/src/store ${PROJECT_BINARY_DIR}/src/store)

add_subdirectory(${PROJECT_SOURCE_DIR}/src/win32 ${PROJECT_BINARY_DIR}/src/win32)
add_subdirectory(${PROJECT_SOURCE_DIR}/src/start/win32 ${PROJECT_BINARY_DIR}/src/start/win32)
target_link_libraries(dialer_win32_start PUBLIC dialer_store)

# The benchmarks are built when named (cmake --build --preset windows --target ...).
add_subdirectory(${PROJECT_SOURCE_DIR}/bench/win32 ${PROJECT_BINARY_DIR}/bench/win32 EXCLUDE_FROM_ALL)

enable_testing()
if(EXISTS ${PROJECT_SOURCE_DIR}/tests/win32/CMakeLists.txt)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/win32 ${PROJECT_BINARY_DIR}/tests/win32)
endif()

include(${PROJECT_SOURCE_DIR}/packaging/windows/packaging.cmake)
