# The Telmon Captions icon, rendered at build time from its one drawing
# (packaging/icon/telmon-captions.svg) into the PNG sizes a system's icon
# format is made of. Every system renders with the same tool, rsvg-convert
# (librsvg), so that each size looks the same everywhere.
#
#   telmon_render_icon_pngs(<out_dir> <size>...)
#
# Adds a build rule for each <size> that writes
# <out_dir>/<size>x<size>/telmon-captions.png, <size> pixels square, and sets
# TELMON_ICON_PNGS in the caller's scope to those files, in the order of the
# sizes given. A target must depend on them for them to be made (list them as
# its sources, or in add_custom_target(... DEPENDS ...)).

set(TELMON_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/../packaging/icon/telmon-captions.svg)

function(telmon_render_icon_pngs out_dir)
  if(ARGC LESS 2)
    message(FATAL_ERROR "telmon_render_icon_pngs(<out_dir> <size>...): no size given")
  endif()
  find_program(TELMON_RSVG_CONVERT rsvg-convert)
  if(NOT TELMON_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert, which renders the icon, was not found: on macOS `brew install librsvg`, "
                        "on Debian or Ubuntu `apt install librsvg2-bin`")
  endif()
  set(pngs "")
  foreach(size IN LISTS ARGN)
    if(NOT size MATCHES "^[1-9][0-9]*$")
      message(FATAL_ERROR "telmon_render_icon_pngs: '${size}' is not a size in pixels")
    endif()
    set(png ${out_dir}/${size}x${size}/telmon-captions.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}/${size}x${size}
      COMMAND ${TELMON_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${TELMON_ICON_SVG}
      DEPENDS ${TELMON_ICON_SVG}
      COMMENT "Rendering the icon at ${size}x${size}"
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(TELMON_ICON_PNGS ${pngs} PARENT_SCOPE)
endfunction()
