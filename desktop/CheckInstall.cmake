# SPDX-License-Identifier: MIT
# Run by ctest: installs the build into PREFIX, checks that the program, the menu entry, the icon
# and the metainfo are where desktops look for them, and validates the entry and the metainfo.
file(REMOVE_RECURSE "${PREFIX}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} failed (${result}):\n${out}${err}")
  endif()
  message(STATUS "${out}${err}")
endfunction()

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}")

set(program "${PREFIX}/${BINDIR}/quorvane-editor")
set(entry "${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop")
set(icon "${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg")
set(metainfo "${PREFIX}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml")
set(pngs)
foreach(size IN ITEMS 16 24 32 48 64 128 256)
  list(APPEND pngs "${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
endforeach()
foreach(path IN ITEMS "${program}" "${entry}" "${icon}" "${metainfo}" ${pngs})
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

# The entry must start the installed program by name and show the installed icon.
file(STRINGS "${entry}" exec REGEX "^Exec=")
file(STRINGS "${entry}" icon_key REGEX "^Icon=")
if(NOT exec STREQUAL "Exec=quorvane-editor" OR NOT icon_key STREQUAL "Icon=${APP_ID}")
  message(FATAL_ERROR "the entry names '${exec}' and '${icon_key}', not the installed program and icon")
endif()

run("${DESKTOP_FILE_VALIDATE}" "${entry}")
run("${APPSTREAMCLI}" validate --no-net "${metainfo}")
