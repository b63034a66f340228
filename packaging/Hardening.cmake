# SPDX-License-Identifier: MIT
# The hardening Debian builds its packages with: stack protector, fortified libc calls, position-
# independent executables, and a read-only GOT bound at start-up (relro + now). The sanitizer and
# fuzz builds do without: they are never shipped, and fortified calls hide errors from ASan.
if(NOT QUORVANE_SANITIZE AND NOT QUORVANE_FUZZ)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection
                      "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
