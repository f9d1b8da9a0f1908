# Cross-builds the Windows launcher on Debian with MinGW-w64 (GCC, the posix
# thread model: the win32 one has no std::mutex or std::thread), for x86-64.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake
# Programs built here run under Wine (scripts/wine-run.sh), which CMake uses to
# run them, tests included.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TELMON_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TELMON_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TELMON_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TELMON_MINGW_TRIPLET}-windres)

# Headers, libraries and packages come from the MinGW tree only: the host's
# include folder and its pkg-config would bring Linux headers into the build.
set(CMAKE_FIND_ROOT_PATH /usr/${TELMON_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "")

# The MinGW run-time DLLs are not beside the programs: link them in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# What is shipped carries no symbols (-s): the launcher's size is 2/5 of it unstripped.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
