# Installation layout and the Debian package.
include(GNUInstallDirs)

install(TARGETS batch-dialer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET phone-sim)
  install(TARGETS phone-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/batch-dialer.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/batch-dialer.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME batch-dialer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "batch-dialer developers <batch-dialer@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Makes a phone on the local Wi-Fi dial a list of numbers one after another")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
# Library dependencies come from the binaries themselves; the captions need a CJK font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
