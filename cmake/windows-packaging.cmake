# The Windows launcher as a user gets it: its resources (version and
# application manifest, packaging/windows/launcher.rc.in) and the installer,
# TelmonCaptions.msi (packaging/windows/TelmonCaptions.wxs), built with
# msitools' wixl when it is found (apt-get install wixl).
#   cmake --build <build> --target telmon_msi      # <build>/TelmonCaptions.msi
# Included by the top-level CMakeLists.txt after the launcher's target.

# windres (MinGW) compiles the resources into the launcher.
enable_language(RC)
set(TELMON_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/launcher.manifest)
set(TELMON_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/launcher.rc.in ${CMAKE_BINARY_DIR}/packaging/launcher.rc @ONLY)
target_sources(telmon-captions-launcher PRIVATE ${CMAKE_BINARY_DIR}/packaging/launcher.rc)
# The manifest is read by windres, not by CMake's dependency scan.
set_property(SOURCE ${CMAKE_BINARY_DIR}/packaging/launcher.rc TARGET_DIRECTORY telmon-captions-launcher APPEND
             PROPERTY OBJECT_DEPENDS ${TELMON_MANIFEST})

find_program(TELMON_WIXL wixl DOC "msitools' wixl, which builds the MSI")
if(NOT TELMON_WIXL)
  message(STATUS "wixl not found: no MSI (apt-get install wixl)")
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
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${TELMON_WIXL} --arch x64 -D Version=${version} -D UpgradeBelow=${upgrade_below}
            -D Vendor=${TELMON_VENDOR} -D LauncherFile=$<TARGET_FILE_NAME:telmon-captions-launcher>
            -o ${output} ${TELMON_WXS}
    # wixl finds a file's source relative to the folder it runs in.
    WORKING_DIRECTORY $<TARGET_FILE_DIR:telmon-captions-launcher>
    DEPENDS telmon-captions-launcher ${TELMON_WXS}
    COMMENT "Building ${output}"
    VERBATIM)
  add_custom_target(${target} ${ARGN} DEPENDS ${output})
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
