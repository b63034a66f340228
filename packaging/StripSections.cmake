# SPDX-License-Identifier: MIT
# Run by cpack once the files are staged, after CPACK_STRIP_FILES has stripped the symbols: removes
# the compilers' .comment and .note sections from the programs, as Debian's own strip step does, so
# that a package carries no section a running program never reads (the build id stays).
# Each component is staged in a folder of its own: the programs are in games/ at any depth.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER programs INCLUDE REGEX "/games/[^/]+$")
foreach(program IN LISTS programs)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${program}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "strip of ${program} failed (${result})")
  endif()
endforeach()
