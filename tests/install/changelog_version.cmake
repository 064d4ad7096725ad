# cmake -DCHANGELOG=<debian/changelog> -DVERSION=<project version> -P changelog_version.cmake
# Fails unless the changelog's newest entry packages this version: its upstream part (between
# an epoch's colon and the Debian revision) is the project's version.
file(STRINGS "${CHANGELOG}" top LIMIT_COUNT 1)
if(NOT top MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\)")
    message(FATAL_ERROR "${CHANGELOG}: no version in its first line: ${top}")
endif()
set(packaged "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^[0-9]+:" "" upstream "${packaged}")
string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
if(NOT upstream STREQUAL VERSION)
    message(FATAL_ERROR "${CHANGELOG} packages ${packaged}, the project is ${VERSION}")
endif()
message(STATUS "${CHANGELOG} packages ${packaged} of version ${VERSION}")
