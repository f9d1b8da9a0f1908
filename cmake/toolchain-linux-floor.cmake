# Builds the shipped Linux launcher for the oldest systems it supports: with
# the compiler of a Debian 11 root (GCC 10) against that root's glibc 2.31,
# libstdc++, libX11 1.7 and GTK 3.24, made by `scripts/make-debian11-root.sh build`,
# so that what the binaries need is what that root's libraries offer, not the
# build machine's. The root's GCC runs here as it is (its own cc1plus, the
# host's assembler and linker); its libstdc++ is the one linked in. scripts/build-floor.sh uses it:
#   cmake -S . -B build-floor -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-linux-floor.cmake \
#         -DTELMON_FLOOR_SYSROOT=/path/to/root
# The same machine and processor: programs built here still run here.
if(NOT TELMON_FLOOR_SYSROOT)
  set(TELMON_FLOOR_SYSROOT "$ENV{TELMON_FLOOR_SYSROOT}")
endif()
if(NOT IS_DIRECTORY "${TELMON_FLOOR_SYSROOT}/usr/lib/gcc/x86_64-linux-gnu")
  message(FATAL_ERROR "TELMON_FLOOR_SYSROOT (\"${TELMON_FLOOR_SYSROOT}\") is no root made by `scripts/make-debian11-root.sh build`")
endif()
# Passed on to the compiler checks' own projects.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TELMON_FLOOR_SYSROOT)
set(ENV{TELMON_FLOOR_SYSROOT} "${TELMON_FLOOR_SYSROOT}")

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_SYSROOT "${TELMON_FLOOR_SYSROOT}")
set(CMAKE_CXX_COMPILER "${TELMON_FLOOR_SYSROOT}/usr/bin/x86_64-linux-gnu-g++-10")
# The root's binutils would need its own shared libraries: the host's tools
# instead (CMake would look beside the compiler first).
foreach(tool AR RANLIB NM OBJCOPY OBJDUMP READELF STRIP LINKER ADDR2LINE)
  string(TOLOWER ${tool} program)
  if(tool STREQUAL "LINKER")
    set(program ld)
  endif()
  find_program(CMAKE_${tool} ${program} PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endforeach()

# Headers, libraries and pkg-config's answers come from the root only.
set(CMAKE_FIND_ROOT_PATH "${TELMON_FLOOR_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${TELMON_FLOOR_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${TELMON_FLOOR_SYSROOT}/usr/lib/x86_64-linux-gnu/pkgconfig:${TELMON_FLOOR_SYSROOT}/usr/share/pkgconfig")
