# SPDX-License-Identifier: MIT
# Run by cpack once the files are staged: compresses every manual page and the changelog, as Debian
# wants them, with no time stamp in the gzip header, so that the same sources give the same package.
# Each component is staged in a folder of its own, so the documents lie at any depth.
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "/share/man/|/share/doc/[^/]+/changelog$")
foreach(file IN LISTS staged)
  if(NOT file MATCHES "\\.gz$")
    execute_process(COMMAND gzip -9n "${file}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "gzip -9n ${file} failed (${result})")
    endif()
  endif()
endforeach()
