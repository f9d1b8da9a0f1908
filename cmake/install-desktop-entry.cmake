# Run by `cmake --install` (and CPack): writes the desktop entry with the
# launcher's installed path and installs it into the applications folder.
# Set before this runs: TELMON_DESKTOP_TEMPLATE, TELMON_DESKTOP_STAGING,
# TELMON_DESKTOP_BINDIR and TELMON_DESKTOP_DATADIR (relative or absolute).
if(IS_ABSOLUTE "${TELMON_DESKTOP_BINDIR}")
  set(launcher "${TELMON_DESKTOP_BINDIR}/telmon-captions-launcher")
else()
  set(launcher "${CMAKE_INSTALL_PREFIX}/${TELMON_DESKTOP_BINDIR}/telmon-captions-launcher")
endif()

# A plain path is written as it is; any other is quoted as the Desktop Entry
# Specification requires: \ " ` $ escaped inside the quotes, then every
# backslash doubled as in any string value, and % doubled for Exec's codes.
if(launcher MATCHES "^[A-Za-z0-9/._+-]+$")
  set(TELMON_DESKTOP_EXEC "${launcher}")
else()
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${launcher}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(TELMON_DESKTOP_EXEC "\"${quoted}\"")
endif()

configure_file("${TELMON_DESKTOP_TEMPLATE}" "${TELMON_DESKTOP_STAGING}" @ONLY)
if(IS_ABSOLUTE "${TELMON_DESKTOP_DATADIR}")
  set(applications "${TELMON_DESKTOP_DATADIR}/applications")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${TELMON_DESKTOP_DATADIR}/applications")
endif()
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${TELMON_DESKTOP_STAGING}")
