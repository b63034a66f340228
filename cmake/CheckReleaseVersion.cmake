# SPDX-License-Identifier: MIT
# Fails unless the newest release that the AppStream metainfo lists (the first one) is VERSION.
# cmake -DMETAINFO=file -DVERSION=x.y -P CheckReleaseVersion.cmake
file(READ "${METAINFO}" text)
string(REGEX MATCH "<release[^>]*version=\"([^\"]*)\"" found "${text}")
if(NOT found)
  message(FATAL_ERROR "${METAINFO} lists no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${METAINFO}: the newest release is ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
