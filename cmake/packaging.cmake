# Installation on Linux (GNUInstallDirs, DESTDIR honoured) and the Debian
# package made from it (`cpack -G DEB`). Only the launcher, its desktop module,
# its alert library and the desktop entry are installed: nothing of the tests
# or tools.
include(GNUInstallDirs)

# The desktop module and the alert library are the launcher's alone, so they
# go to a private folder under the library folder. The launcher finds them
# there by a path relative to its own folder, so that an installed tree works
# under any prefix or root.
set(TELMON_PRIVATE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/telmon-captions)
file(RELATIVE_PATH telmon_private_from_launcher ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${TELMON_PRIVATE_INSTALL_DIR})
target_compile_definitions(telmon_private_library PRIVATE
                           TELMON_INSTALLED_PRIVATE_DIR="${telmon_private_from_launcher}")

install(TARGETS telmon-captions-launcher RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Libraries that are only opened, never executed: not executable, as Debian has it.
install(TARGETS telmon_linux_desktop_module telmon_gtk_alert LIBRARY DESTINATION ${TELMON_PRIVATE_INSTALL_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The desktop entry names the launcher by its full installed path, which is
# known only at install time (`cmake --install --prefix`, or CPack's prefix).
install(CODE "
  set(TELMON_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/linux/telmon-captions.desktop.in\")
  set(TELMON_DESKTOP_STAGING \"${PROJECT_BINARY_DIR}/packaging/telmon-captions.desktop\")
  set(TELMON_DESKTOP_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(TELMON_DESKTOP_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install-desktop-entry.cmake)

# The Debian package. Its run-time dependencies are what dpkg-shlibdeps finds
# the installed launcher and its libraries linked against (dpkg-dev).
set(CPACK_PACKAGE_NAME telmon-captions)
set(CPACK_PACKAGE_VENDOR "${TELMON_VENDOR}")
set(CPACK_PACKAGE_CONTACT "Telmon Captions developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Starts the Telmon Captions plug-in inside a running DaVinci Resolve")
set(CPACK_PACKAGE_DESCRIPTION "A short-lived launcher, started from the application menu or a keyboard
shortcut while DaVinci Resolve runs: through the desktop's accessibility bus
(AT-SPI) it raises the plug-in's window, or opens Resolve's Console and runs
the plug-in script there. A failure is shown in one dialog.")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The accessibility bus is a service, not a linked library: recommended, as a
# desktop normally has it already.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS at-spi2-core)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Installed with DESTDIR into the staging folder, so that the prefix seen at
# install time (the desktop entry's Exec) is the package's own, /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
