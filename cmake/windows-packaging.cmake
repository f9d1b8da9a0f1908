# The Windows launcher as a user gets it: its resources (icon, version and
# application manifest, packaging/windows/launcher.rc.in) and the installer,
# TelmonCaptions.msi (packaging/windows/TelmonCaptions.wxs), built with
# msitools' wixl and msibuild when both are found (apt-get install wixl msitools).
#   cmake --build <build> --target telmon_msi      # <build>/TelmonCaptions.msi
# The icon is rendered here from packaging/icon/telmon-captions.svg (librsvg's
# rsvg-convert, icoutils' icotool). Included by the top-level
# CMakeLists.txt after the launcher's target.

# ---- The icon: one .ico of the sizes Explorer, the Start menu and Apps &
# features ask for, each rendered from the drawing rather than scaled; the
# largest stored as PNG, as Windows' own icons store it, the others as bitmaps.
find_program(TELMON_RSVG_CONVERT rsvg-convert REQUIRED DOC "librsvg's rsvg-convert (apt-get install librsvg2-bin)")
find_program(TELMON_ICOTOOL icotool REQUIRED DOC "icoutils' icotool, which makes the .ico (apt-get install icoutils)")
set(TELMON_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/icon/telmon-captions.svg)
set(TELMON_ICON ${CMAKE_BINARY_DIR}/packaging/telmon-captions.ico)
set(TELMON_ICON_SIZES 16 24 32 48 64 256)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/icon)
set(telmon_icon_images "")
set(telmon_icon_entries "")
foreach(size IN LISTS TELMON_ICON_SIZES)
  set(image ${CMAKE_BINARY_DIR}/packaging/icon/telmon-captions-${size}.png)
  add_custom_command(
    OUTPUT ${image}
    COMMAND ${TELMON_RSVG_CONVERT} --width ${size} --height ${size} --format png --output ${image} ${TELMON_ICON_SVG}
    DEPENDS ${TELMON_ICON_SVG}
    VERBATIM)
  list(APPEND telmon_icon_images ${image})
  if(size EQUAL 256)
    list(APPEND telmon_icon_entries --raw=${image})
  else()
    list(APPEND telmon_icon_entries ${image})
  endif()
endforeach()
add_custom_command(
  OUTPUT ${TELMON_ICON}
  COMMAND ${TELMON_ICOTOOL} --create --output=${TELMON_ICON} ${telmon_icon_entries}
  DEPENDS ${telmon_icon_images}
  COMMENT "Rendering the launcher's icon"
  VERBATIM)
add_custom_target(telmon_icon DEPENDS ${TELMON_ICON})

# windres (MinGW) compiles the resources into the launcher.
enable_language(RC)
set(TELMON_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/launcher.manifest)
set(TELMON_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(TELMON_FILE_VERSION "${PROJECT_VERSION}.0")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/launcher.rc.in ${CMAKE_BINARY_DIR}/packaging/launcher.rc @ONLY)
target_sources(telmon-captions-launcher PRIVATE ${CMAKE_BINARY_DIR}/packaging/launcher.rc)
# The manifest and the icon are read by windres, not by CMake's dependency scan.
set_property(SOURCE ${CMAKE_BINARY_DIR}/packaging/launcher.rc TARGET_DIRECTORY telmon-captions-launcher APPEND
             PROPERTY OBJECT_DEPENDS ${TELMON_MANIFEST} ${TELMON_ICON})
add_dependencies(telmon-captions-launcher telmon_icon)

find_program(TELMON_WIXL wixl DOC "msitools' wixl, which builds the MSI")
find_program(TELMON_MSIBUILD msibuild DOC "msitools' msibuild, which completes the MSI's tables")
if(NOT TELMON_WIXL OR NOT TELMON_MSIBUILD)
  message(STATUS "wixl or msibuild not found: no MSI (apt-get install wixl msitools)")
  return()
endif()

set(TELMON_WXS ${PROJECT_SOURCE_DIR}/packaging/windows/TelmonCaptions.wxs)

# Builds `output`, the MSI of the launcher built here, as version `version`.
# Each build of it is a new product (a new product code) of the same upgrade code.
function(telmon_add_msi target output version)
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" valid "${version}")
  if(NOT valid)
    message(FATAL_ERROR "an MSI's version has three numbers: ${version}")
  endif()
  # Windows Installer compares the first three fields: below the next patch
  # version is up to this one, the same version rebuilt included.
  math(EXPR next_patch "${CMAKE_MATCH_3} + 1")
  set(upgrade_below "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${next_patch}")
  # wixl takes a file's source relative to the folder it runs in (or the
  # .wxs file's), never an absolute path.
  foreach(file icon license notices)
    set(absolute ${TELMON_ICON})
    if(file STREQUAL "license")
      set(absolute ${PROJECT_SOURCE_DIR}/LICENSE)
    elseif(file STREQUAL "notices")
      set(absolute ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.md)
    endif()
    file(RELATIVE_PATH ${file}_source ${CMAKE_BINARY_DIR} ${absolute})
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${TELMON_WIXL} --arch x64 -D Version=${version} -D UpgradeBelow=${upgrade_below}
            -D Vendor=${TELMON_VENDOR}
            -D LauncherFile=$<PATH:RELATIVE_PATH,$<TARGET_FILE:telmon-captions-launcher>,${CMAKE_BINARY_DIR}>
            -D IconFile=${icon_source} -D LicenseFile=${license_source} -D NoticesFile=${notices_source}
            -o ${output} ${TELMON_WXS}
    # The launcher is versioned as its version resource says (every package
    # holds this build's launcher, whatever the package's own version), in U.S.
    # English: Windows Installer then replaces it by version, and a versioned
    # file has no hash (MsiFileHash is for unversioned ones).
    COMMAND ${TELMON_MSIBUILD} ${output}
            -q "UPDATE `File` SET `Version` = '${TELMON_FILE_VERSION}', `Language` = '1033' WHERE `File` = 'LauncherExe'"
            -q "DELETE FROM `MsiFileHash` WHERE `File_` = 'LauncherExe'"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS telmon-captions-launcher ${TELMON_WXS} ${TELMON_ICON} ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.md
    COMMENT "Building ${output}"
    VERBATIM)
  add_custom_target(${target} ${ARGN} DEPENDS ${output})
  add_dependencies(${target} telmon_icon)
endfunction()

telmon_add_msi(telmon_msi ${CMAKE_BINARY_DIR}/TelmonCaptions.msi ${PROJECT_VERSION} ALL)

if(BUILD_TESTING)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/msi-tests)
  # For scripts/check-windows-package.sh: the same version built again (a
  # new product) and the next patch version, to install over TelmonCaptions.msi.
  math(EXPR telmon_next_patch "${PROJECT_VERSION_PATCH} + 1")
  set(TELMON_NEXT_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${telmon_next_patch}")
  telmon_add_msi(telmon_msi_rebuilt ${CMAKE_BINARY_DIR}/msi-tests/TelmonCaptions-${PROJECT_VERSION}-rebuilt.msi
                 ${PROJECT_VERSION} ALL)
  telmon_add_msi(telmon_msi_next ${CMAKE_BINARY_DIR}/msi-tests/TelmonCaptions-${TELMON_NEXT_VERSION}.msi
                 ${TELMON_NEXT_VERSION} ALL)
endif()
