# The download for Windows users: batch-dialer-<version>-windows-x64.zip with
# the program, a short read-me and the phone link's description.
# Made with: cmake --build --preset windows --target package
install(TARGETS batch-dialer RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
              ${PROJECT_SOURCE_DIR}/PROTOCOL.md
        DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME batch-dialer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME batch-dialer-${PROJECT_VERSION}-windows-x64)
# Everything in one folder of the same name, so unpacking makes no mess.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
