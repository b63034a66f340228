# SPDX-License-Identifier: MIT
# Run by cpack once the files are staged: compresses every manual page and the changelog, as Debian
# wants them, with no time stamp in the gzip header, so that the same sources give the same package.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/*")
file(GLOB_RECURSE changelogs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/*/changelog")
foreach(file IN LISTS pages changelogs)
  if(NOT file MATCHES "\\.gz$")
    execute_process(COMMAND gzip -9n "${file}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "gzip -9n ${file} failed (${result})")
    endif()
  endif()
endforeach()
