# SPDX-License-Identifier: MIT
# The Windows programs' resources: both manifests, made into QUORVANE_WINDOWS_RESOURCES (the tests'
# and the benchmark's windows carry the editor's, through that include folder), and
# quorvane_windows_resources(), which gives a program its manifest and the project's version.
set(QUORVANE_WINDOWS_RESOURCES ${PROJECT_BINARY_DIR}/windows-resources)

# Windows numbers a version with four parts: 0.32 is 0.32.0.0.
set(QUORVANE_VERSION_QUAD)
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    list(APPEND QUORVANE_VERSION_QUAD 0)
  else()
    list(APPEND QUORVANE_VERSION_QUAD ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN QUORVANE_VERSION_QUAD "," QUORVANE_VERSION_COMMAS)
list(JOIN QUORVANE_VERSION_QUAD "." QUORVANE_VERSION_QUAD)

foreach(program quorvane-editor quorvane-save)
  configure_file(${PROJECT_SOURCE_DIR}/app/${program}.manifest.in ${QUORVANE_WINDOWS_RESOURCES}/${program}.manifest @ONLY)
endforeach()

# quorvane_windows_resources(TARGET PROGRAM DESCRIPTION [ICON file.ico]): PROGRAM's manifest and the
# version resource, built into TARGET.
function(quorvane_windows_resources target program description)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "ICON" "")
  set(RESOURCE_PROGRAM ${program})
  set(RESOURCE_DESCRIPTION ${description})
  set(RESOURCE_MANIFEST ${QUORVANE_WINDOWS_RESOURCES}/${program}.manifest)
  set(RESOURCE_ICON "")
  set(depends ${RESOURCE_MANIFEST})
  if(arg_ICON)
    set(RESOURCE_ICON "1 ICON \"${arg_ICON}\"")
    list(APPEND depends ${arg_ICON})
  endif()
  set(rc ${QUORVANE_WINDOWS_RESOURCES}/${program}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/app/program.rc.in ${rc} @ONLY)
  # Set where the target was made, which may be another folder than the caller's.
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${depends}")
  target_sources(${target} PRIVATE ${rc})
endfunction()
