# What TelmonCaptionsLauncher.app holds besides its executable: Info.plist,
# the icon and the licence in Contents/Resources. Included by CMakeLists.txt
# beside it, and by tests/macos-model/bundle/, which builds the same files by
# the same rules on Linux for scripts/check-macos-bundle.sh to inspect.

include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/icon.cmake)
set(TELMON_MACOS_BUNDLE_SOURCES ${CMAKE_CURRENT_LIST_DIR})
set(TELMON_MACOS_REPOSITORY_ROOT ${CMAKE_CURRENT_LIST_DIR}/../../..)

set(TELMON_BUNDLE_EXECUTABLE TelmonCaptionsLauncher)
# The name the failure alerts tell people to look for in System Settings.
set(TELMON_BUNDLE_NAME "Telmon Captions")
# The Accessibility permission is keyed to this identifier: never change it.
set(TELMON_BUNDLE_IDENTIFIER com.telmon.captions.launcher)
# In Contents/Resources, named by CFBundleIconFile.
set(TELMON_BUNDLE_ICON_FILE TelmonCaptions.icns)

# Apple's names in an .iconset, each with the size in pixels of its image:
# every point size at 1x and at 2x (Retina).
set(telmon_iconset_images
  icon_16x16:16 icon_16x16@2x:32
  icon_32x32:32 icon_32x32@2x:64
  icon_128x128:128 icon_128x128@2x:256
  icon_256x256:256 icon_256x256@2x:512
  icon_512x512:512 icon_512x512@2x:1024)

# telmon_macos_app_icon(<icns>): the build rule of the .icns at <icns>. The
# rendered PNGs are laid out as an .iconset beside it; on a Mac iconutil
# makes the .icns of it. Elsewhere (only the check does that) png2icns gets
# the iconset's distinct sizes: it takes no 64x64 and no size twice.
function(telmon_macos_app_icon icns)
  cmake_path(GET icns PARENT_PATH dir)
  cmake_path(GET icns STEM name)
  set(iconset ${dir}/${name}.iconset)

  set(sizes "")
  foreach(image IN LISTS telmon_iconset_images)
    string(REPLACE ":" ";" image ${image})
    list(GET image 1 size)
    list(APPEND sizes ${size})
  endforeach()
  list(REMOVE_DUPLICATES sizes)
  telmon_render_icon_pngs(${dir}/${name}-pngs ${sizes})

  set(copies "")
  set(distinct_sizes "")
  set(distinct_images "")
  foreach(image IN LISTS telmon_iconset_images)
    string(REPLACE ":" ";" image ${image})
    list(GET image 0 image_name)
    list(GET image 1 size)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${dir}/${name}-pngs/${size}x${size}/telmon-captions.png
                               ${iconset}/${image_name}.png)
    if(NOT size IN_LIST distinct_sizes AND NOT size EQUAL 64)
      list(APPEND distinct_sizes ${size})
      list(APPEND distinct_images ${iconset}/${image_name}.png)
    endif()
  endforeach()

  if(CMAKE_HOST_APPLE)
    find_program(TELMON_ICONUTIL iconutil REQUIRED)
    set(convert ${TELMON_ICONUTIL} --convert icns --output ${icns} ${iconset})
  else()
    find_program(TELMON_PNG2ICNS png2icns)
    if(NOT TELMON_PNG2ICNS)
      message(FATAL_ERROR "png2icns, which makes the .icns off a Mac, was not found: `apt install icnsutils`")
    endif()
    set(convert ${TELMON_PNG2ICNS} ${icns} ${distinct_images})
  endif()

  # The iconset is made afresh: iconutil takes every file in it.
  add_custom_command(OUTPUT ${icns}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${iconset}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${iconset}
    ${copies}
    COMMAND ${convert}
    DEPENDS ${TELMON_ICON_PNGS}
    COMMENT "Making ${name}.icns"
    VERBATIM)
endfunction()

# telmon_macos_bundle_files(<out_dir>): writes <out_dir>/Info.plist, adds the
# rule of <out_dir>/TelmonCaptions.icns, and sets in the caller's scope
# TELMON_INFO_PLIST (for MACOSX_BUNDLE_INFO_PLIST) and TELMON_BUNDLE_RESOURCES:
# the icon, LICENSE and THIRD-PARTY-NOTICES.md, each with its
# MACOSX_PACKAGE_LOCATION, for the sources of the bundle's target (in the
# same directory: source properties belong to it). Every value of Info.plist
# comes from here, from TELMON_COPYRIGHT and from project(VERSION).
function(telmon_macos_bundle_files out_dir)
  if(NOT TELMON_COPYRIGHT OR NOT PROJECT_VERSION OR NOT CMAKE_OSX_DEPLOYMENT_TARGET)
    message(FATAL_ERROR "telmon_macos_bundle_files needs TELMON_COPYRIGHT, PROJECT_VERSION and "
                        "CMAKE_OSX_DEPLOYMENT_TARGET")
  endif()
  set(info_plist ${out_dir}/Info.plist)
  configure_file(${TELMON_MACOS_BUNDLE_SOURCES}/Info.plist.in ${info_plist} @ONLY)

  set(icns ${out_dir}/${TELMON_BUNDLE_ICON_FILE})
  telmon_macos_app_icon(${icns})
  set(resources ${icns} ${TELMON_MACOS_REPOSITORY_ROOT}/LICENSE
                ${TELMON_MACOS_REPOSITORY_ROOT}/THIRD-PARTY-NOTICES.md)
  set_source_files_properties(${resources} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)

  set(TELMON_INFO_PLIST ${info_plist} PARENT_SCOPE)
  set(TELMON_BUNDLE_RESOURCES ${resources} PARENT_SCOPE)
endfunction()
