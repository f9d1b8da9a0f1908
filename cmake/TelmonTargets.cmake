# Targets every build of the launcher shares: the warning set, the launch
# logic and the simulated desktop. Included by the top-level CMakeLists.txt
# and by tests/macos-model/, which builds the same sources with clang and
# libc++ for the macOS adapter's model.

set(TELMON_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# The same warnings in every target of ours; errors with TELMON_WERROR.
function(telmon_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                                           -Wnon-virtual-dtor $<$<BOOL:${TELMON_WERROR}>:-Werror>)
endfunction()

# The launcher's logic, whatever desktop is behind it. The version line is
# made from `version`, the project's, as is the app bundle's.
function(telmon_add_launcher_core version)
  set(PROJECT_VERSION ${version})
  configure_file(${TELMON_ROOT}/src/shell/version.hpp.in ${CMAKE_BINARY_DIR}/generated/shell/version.hpp @ONLY)
  add_library(telmon_launcher_core STATIC
    ${TELMON_ROOT}/src/platform/element_queries.cpp
    ${TELMON_ROOT}/src/automation/blank_text.cpp
    ${TELMON_ROOT}/src/automation/command_text.cpp
    ${TELMON_ROOT}/src/automation/console.cpp
    ${TELMON_ROOT}/src/automation/launch.cpp
    ${TELMON_ROOT}/src/automation/submit_command.cpp
    ${TELMON_ROOT}/src/shell/failure_alert.cpp
    ${TELMON_ROOT}/src/shell/run_launcher.cpp)
  target_include_directories(telmon_launcher_core PUBLIC ${TELMON_ROOT}/src ${CMAKE_BINARY_DIR}/generated)
  telmon_warnings(telmon_launcher_core)
endfunction()

# nlohmann's JSON, header-only. A cross build (MinGW) finds no package of it
# in its own tree and reaches the host's copy: that one folder of headers, not
# the host's include folder, whose Linux headers would shadow MinGW's.
macro(telmon_find_nlohmann_json)
  if(NOT TARGET nlohmann_json::nlohmann_json)
    find_package(nlohmann_json 3.10 QUIET)
    if(NOT nlohmann_json_FOUND AND CMAKE_CROSSCOMPILING)
      find_path(TELMON_HOST_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
                NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
      set(_telmon_host_headers ${CMAKE_BINARY_DIR}/host-headers)
      file(MAKE_DIRECTORY ${_telmon_host_headers})
      file(CREATE_LINK ${TELMON_HOST_NLOHMANN_INCLUDE}/nlohmann ${_telmon_host_headers}/nlohmann SYMBOLIC)
      add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
      target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_telmon_host_headers})
    elseif(NOT nlohmann_json_FOUND)
      find_package(nlohmann_json 3.10 REQUIRED)
    endif()
  endif()
endmacro()

# The in-memory desktop: for tests, and for running the launcher without one.
function(telmon_add_simulated_desktop)
  telmon_find_nlohmann_json()
  add_library(telmon_simulated_desktop STATIC
    ${TELMON_ROOT}/src/platform/simulated/desktop_simulation.cpp
    ${TELMON_ROOT}/src/platform/simulated/simulated_platform.cpp
    ${TELMON_ROOT}/src/platform/simulated/scenario_file.cpp
    ${TELMON_ROOT}/src/platform/simulated/scenario_writer.cpp)
  target_include_directories(telmon_simulated_desktop PUBLIC ${TELMON_ROOT}/src)
  target_link_libraries(telmon_simulated_desktop PRIVATE nlohmann_json::nlohmann_json)
  telmon_warnings(telmon_simulated_desktop)
endfunction()
