# Run by CPack for each package, on that package's copy of the installed tree
# (CPACK_TEMPORARY_INSTALL_DIRECTORY), before the package is made: what the
# kind of system differs in. The installed tree is Debian's; for an .rpm:
#  - the private libraries go to lib64 (where RPM-based systems keep 64-bit
#    libraries; the launcher looks there too);
#  - the licence and the notices go to /usr/share/licenses/telmon-captions,
#    and Debian's copyright file, changelog and lintian overrides go (the
#    changelog is in the package's header instead).
if(NOT CPACK_GENERATOR STREQUAL "RPM")
  return()
endif()

# Removes the folders above `path` that are left empty, up to the prefix.
function(remove_empty_folders_above path)
  get_filename_component(folder "${path}" DIRECTORY)
  while(NOT folder STREQUAL "${usr}")
    file(GLOB left "${folder}/*")
    if(left)
      break()
    endif()
    file(REMOVE_RECURSE "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endfunction()

# The staged tree holds the prefix itself (CPACK_SET_DESTDIR).
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${usr}/${CPACK_TELMON_PRIVATE_INSTALL_DIR}")
  message(FATAL_ERROR "package-layout: no ${CPACK_TELMON_PRIVATE_INSTALL_DIR} under ${usr}")
endif()
if(NOT CPACK_TELMON_PRIVATE_INSTALL_DIR STREQUAL CPACK_TELMON_RPM_PRIVATE_INSTALL_DIR)
  get_filename_component(rpm_parent "${usr}/${CPACK_TELMON_RPM_PRIVATE_INSTALL_DIR}" DIRECTORY)
  file(MAKE_DIRECTORY "${rpm_parent}")
  file(RENAME "${usr}/${CPACK_TELMON_PRIVATE_INSTALL_DIR}" "${usr}/${CPACK_TELMON_RPM_PRIVATE_INSTALL_DIR}")
  remove_empty_folders_above("${usr}/${CPACK_TELMON_PRIVATE_INSTALL_DIR}")
endif()

foreach(debian_only ${CPACK_TELMON_DEBIAN_ONLY})
  file(REMOVE_RECURSE "${usr}/${debian_only}")
  remove_empty_folders_above("${usr}/${debian_only}")
endforeach()
# file(COPY), not file(INSTALL): CPack's DESTDIR is set, and is already part of the path.
file(COPY ${CPACK_TELMON_LICENSE_FILES} DESTINATION "${usr}/share/licenses/telmon-captions"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
