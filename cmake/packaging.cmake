# Installation on Linux (GNUInstallDirs, DESTDIR honoured) and the packages
# made from it: a .deb and an .rpm (`cpack -G "DEB;RPM"`). Installed: the
# launcher, its desktop module and its alert library, the desktop entry, the
# icon (hicolor: PNG sizes and the drawing), the AppStream metadata, the
# manual page, the copyright and the changelog; nothing of the tests or tools.
# One installed tree; what differs between the two kinds of system is applied
# to each package's copy of it by cmake/package-layout.cmake.
include(GNUInstallDirs)
include(${PROJECT_SOURCE_DIR}/cmake/icon.cmake)

# Who publishes the packages: their maintainer, packager and changelog
# author. An address that reaches nobody until a release sets its own.
set(TELMON_PACKAGE_CONTACT "Telmon Captions developers <captions@telmon.invalid>" CACHE STRING
    "The packages' maintainer, as \"Name <address>\"")

# The desktop module and the alert library are the launcher's alone, so they
# go to a private folder under the library folder; RPM-based systems keep
# 64-bit libraries under lib64, where the .rpm puts that folder. The launcher
# finds them by a path relative to its own folder, so that an installed tree
# works under any prefix or root.
set(TELMON_PRIVATE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/telmon-captions)
set(TELMON_RPM_PRIVATE_INSTALL_DIR lib64/telmon-captions)
set(telmon_private_from_launcher "")
foreach(private_dir ${TELMON_PRIVATE_INSTALL_DIR} ${TELMON_RPM_PRIVATE_INSTALL_DIR})
  file(RELATIVE_PATH relative ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${private_dir})
  list(APPEND telmon_private_from_launcher ${relative})
endforeach()
list(REMOVE_DUPLICATES telmon_private_from_launcher)
list(JOIN telmon_private_from_launcher ":" telmon_private_from_launcher)
target_compile_definitions(telmon_private_library PRIVATE
                           TELMON_INSTALLED_PRIVATE_DIRS="${telmon_private_from_launcher}")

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

# ---- The changelog: packaging/linux/changelog, in Debian's format, is the
# one record of releases; its newest entry must be this version's, packaged
# for the TELMON_PACKAGE_RELEASE'th time (the packages' own revision, 1 for a
# new version). The .rpm's changelog and the metadata's release date are read
# from it.
set(TELMON_PACKAGE_RELEASE 1)
set(telmon_package_version ${PROJECT_VERSION}-${TELMON_PACKAGE_RELEASE})
set(telmon_packaging ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/changelog ${telmon_packaging}/changelog.Debian @ONLY)
file(STRINGS ${telmon_packaging}/changelog.Debian telmon_changelog)
list(GET telmon_changelog 0 telmon_newest_entry)
if(NOT telmon_newest_entry MATCHES "^telmon-captions \\(${telmon_package_version}\\) ")
  message(FATAL_ERROR "packaging/linux/changelog has no entry for ${telmon_package_version} at its top: "
                      "${telmon_newest_entry}")
endif()
set(telmon_rpm_changelog "")
set(telmon_entry_items "")
set(TELMON_RELEASE_DATE "")
foreach(line IN LISTS telmon_changelog)
  if(line MATCHES "^telmon-captions \\(([^)]+)\\) ")
    set(telmon_entry_version ${CMAKE_MATCH_1})
  elseif(line MATCHES "^  \\* (.*)$")
    string(APPEND telmon_entry_items "- ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^    (.*)$")
    string(APPEND telmon_entry_items "  ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^ -- (.*>)  ([A-Z][a-z][a-z]), ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    # RPM: "* Tue Jan 05 2027 Name <address> - 1.2.1-1", then the items.
    string(APPEND telmon_rpm_changelog "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} "
                                       "${CMAKE_MATCH_1} - ${telmon_entry_version}\n${telmon_entry_items}\n")
    if(NOT TELMON_RELEASE_DATE)
      set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
      list(FIND months ${CMAKE_MATCH_4} month)
      math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
      string(LENGTH "${month}" digits)
      if(digits EQUAL 1)
        set(month "0${month}")
      endif()
      set(TELMON_RELEASE_DATE "${CMAKE_MATCH_5}-${month}-${CMAKE_MATCH_3}")
    endif()
    set(telmon_entry_items "")
  endif()
endforeach()
if(NOT TELMON_RELEASE_DATE)
  message(FATAL_ERROR "packaging/linux/changelog: no entry ends with a dated ' -- ' line")
endif()
file(WRITE ${telmon_packaging}/changelog.rpm "${telmon_rpm_changelog}")

# ---- Documents: Debian's machine-readable copyright, the changelog and the
# manual page, compressed as Debian wants them (gzip -9, no name or time in
# the header, so that the same input gives the same bytes).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE telmon_license)
# The licence's text as a copyright file's paragraph: each line indented by
# one space, each empty line a " .".
string(REGEX REPLACE "\n$" "" telmon_license "${telmon_license}")
string(REPLACE "\n" "\n " TELMON_LICENSE_TEXT " ${telmon_license}")
string(REPLACE "\n \n" "\n .\n" TELMON_LICENSE_TEXT "${TELMON_LICENSE_TEXT}")
string(REPLACE "\n \n" "\n .\n" TELMON_LICENSE_TEXT "${TELMON_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/copyright.in ${telmon_packaging}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/telmon-captions-launcher.1.in
               ${telmon_packaging}/telmon-captions-launcher.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/com.telmon.captions.launcher.metainfo.xml.in
               ${telmon_packaging}/com.telmon.captions.launcher.metainfo.xml @ONLY)
find_program(TELMON_GZIP gzip REQUIRED)
set(telmon_compressed "")
foreach(document changelog.Debian telmon-captions-launcher.1)
  add_custom_command(OUTPUT ${telmon_packaging}/${document}.gz
    COMMAND ${TELMON_GZIP} -9 -n -c ${telmon_packaging}/${document} > ${telmon_packaging}/${document}.gz
    DEPENDS ${telmon_packaging}/${document}
    COMMENT "Compressing ${document}")
  list(APPEND telmon_compressed ${telmon_packaging}/${document}.gz)
endforeach()
add_custom_target(telmon_package_documents ALL DEPENDS ${telmon_compressed})
set(telmon_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/telmon-captions)
install(FILES ${telmon_packaging}/copyright ${telmon_packaging}/changelog.Debian.gz DESTINATION ${telmon_doc_dir})
# lintian's overrides, each with its reason (the .rpm drops them).
set(telmon_lintian_overrides_dir ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/lintian-overrides DESTINATION ${telmon_lintian_overrides_dir}
        RENAME telmon-captions)
install(FILES ${telmon_packaging}/telmon-captions-launcher.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${telmon_packaging}/com.telmon.captions.launcher.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# ---- The icon, in the hicolor theme: the drawing and the sizes desktops ask
# for. Rendering needs rsvg-convert (librsvg2-bin); a build without it makes
# and installs the launcher all the same, with no icon.
set(TELMON_HICOLOR_SIZES 16 22 24 32 48 64 128 256)
find_program(TELMON_RSVG_CONVERT rsvg-convert)
if(TELMON_RSVG_CONVERT)
  telmon_render_icon_pngs(${telmon_packaging}/icons ${TELMON_HICOLOR_SIZES})
  add_custom_target(telmon_icons ALL DEPENDS ${TELMON_ICON_PNGS})
  foreach(size ${TELMON_HICOLOR_SIZES})
    install(FILES ${telmon_packaging}/icons/${size}x${size}/telmon-captions.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${TELMON_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
else()
  message(STATUS "rsvg-convert not found: the icon is not installed (apt-get install librsvg2-bin)")
endif()

# ---- The packages.
set(CPACK_PACKAGE_NAME telmon-captions)
set(CPACK_PACKAGE_VENDOR "${TELMON_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${TELMON_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Starts the Telmon Captions plug-in inside a running DaVinci Resolve")
set(CPACK_PACKAGE_DESCRIPTION "A short-lived launcher, started from the application menu or a keyboard
shortcut while DaVinci Resolve runs: through the desktop's accessibility bus
(AT-SPI) it raises the plug-in's window, or opens Resolve's Console and runs
the plug-in script there. A failure is shown in one dialog.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Installed with DESTDIR into the staging folder, so that the prefix seen at
# install time (the desktop entry's Exec) is the package's own, /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Folders a package makes are 0755, whatever the build's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
# Each package's conventions, applied to its copy of the installed tree.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package-layout.cmake)
set(CPACK_TELMON_PRIVATE_INSTALL_DIR ${TELMON_PRIVATE_INSTALL_DIR})
set(CPACK_TELMON_RPM_PRIVATE_INSTALL_DIR ${TELMON_RPM_PRIVATE_INSTALL_DIR})
set(CPACK_TELMON_DEBIAN_ONLY ${telmon_doc_dir} ${telmon_lintian_overrides_dir})
set(CPACK_TELMON_LICENSE_FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.md)

# The .deb. Its run-time dependencies are what dpkg-shlibdeps finds the
# installed launcher and its libraries linked against (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The accessibility bus is a service, not a linked library: recommended, as a
# desktop normally has it already.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS at-spi2-core)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TELMON_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)

# The .rpm, where rpmbuild is found (Debian's rpm package). Its requirements
# are what rpm's own dependency generator finds the files linked against; the
# private libraries provide nothing to other packages.
find_program(TELMON_RPMBUILD rpmbuild)
if(TELMON_RPMBUILD)
  list(APPEND CPACK_GENERATOR RPM)
endif()
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE ${TELMON_PACKAGE_RELEASE})
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${TELMON_PACKAGE_CONTACT}")
set(CPACK_RPM_PACKAGE_GROUP "Applications/Multimedia")
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
set(CPACK_RPM_PACKAGE_AUTOPROV OFF)
set(CPACK_RPM_PACKAGE_REQUIRES "hicolor-icon-theme")
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_CHANGELOG_FILE ${telmon_packaging}/changelog.rpm)
# Folders the system's own packages own: the .rpm claims none of them.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/lib64 /usr/share/applications /usr/share/icons /usr/share/icons/hicolor /usr/share/licenses
    /usr/share/metainfo /usr/share/man /usr/share/man/man1)
foreach(size ${TELMON_HICOLOR_SIZES} scalable)
  set(folder /usr/share/icons/hicolor/${size}x${size})
  if(size STREQUAL "scalable")
    set(folder /usr/share/icons/hicolor/scalable)
  endif()
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION ${folder} ${folder}/apps)
endforeach()
include(CPack)
