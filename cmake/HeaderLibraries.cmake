# SPDX-License-Identifier: MIT
# CLI11 and nlohmann/json, both header-only, from the build machine's Debian packages. A folder of
# the build holds links to just their two include folders, so that the Windows cross build can use
# them too without seeing the rest of /usr/include (whose C library headers are not Windows ones).
find_path(QUORVANE_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(QUORVANE_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)

set(header_libraries ${CMAKE_BINARY_DIR}/header-libraries)
file(MAKE_DIRECTORY ${header_libraries})
foreach(link IN ITEMS "${QUORVANE_CLI11_INCLUDE}/CLI" "${QUORVANE_JSON_INCLUDE}/nlohmann")
  get_filename_component(name ${link} NAME)
  file(CREATE_LINK ${link} ${header_libraries}/${name} SYMBOLIC)
endforeach()

add_library(quorvane_header_libraries INTERFACE)
# -isystem: their own warnings are not ours to fix.
target_include_directories(quorvane_header_libraries SYSTEM INTERFACE ${header_libraries})
