# No process-wide accessors outside the composition root (run by ctest as global_access):
#   cmake -DSOURCE_DIR=<tree> -P tests/global_access.cmake
# Services are made once in src/app and handed down by constructor; a `X::instance()`,
# `X::get()` or `ServiceRegistry::current()` anywhere under src/ but src/app fails the check.
# tests/global_access_allowed.txt lists the sources that still reach one, with how many
# times: a source not listed, or one reaching more often than listed, fails; one reaching
# less often than listed fails too, until its figure is lowered (the list only shrinks).
# Qt's own accessors (QCoreApplication::instance()) are not the project's and are not counted.
cmake_minimum_required(VERSION 3.24)
set(_allowed_file ${SOURCE_DIR}/tests/global_access_allowed.txt)
file(STRINGS ${_allowed_file} _allowed_lines REGEX "^[^#]")
foreach(_line ${_allowed_lines})
    string(REGEX MATCH "^([^ ]+) +([0-9]+)" _ "${_line}")
    set(_allowed_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    list(APPEND _listed ${CMAKE_MATCH_1})
endforeach()
set(_refused 0)
file(GLOB_RECURSE _sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
foreach(_source ${_sources})
    if(_source MATCHES "^src/app/")
        continue()
    endif()
    file(READ ${SOURCE_DIR}/${_source} _text)
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z_0-9]*::(instance|get)\\(\\)|ServiceRegistry::current\\(\\)" _uses "${_text}")
    list(FILTER _uses EXCLUDE REGEX "^Q[A-Z]")
    list(LENGTH _uses _count)
    set(_allowed 0)
    if(DEFINED _allowed_${_source})
        set(_allowed ${_allowed_${_source}})
        list(REMOVE_ITEM _listed ${_source})
    endif()
    if(_count GREATER _allowed)
        list(REMOVE_DUPLICATES _uses)
        message("${_source}: ${_count} process-wide accessor call(s) (${_uses}), ${_allowed} allowed: "
                "take the service from the constructor (made in src/app/app_services.cpp)")
        math(EXPR _refused "${_refused} + 1")
    elseif(_count LESS _allowed)
        message("${_source}: ${_count} accessor call(s) left, ${_allowed} allowed: lower its figure "
                "in tests/global_access_allowed.txt")
        math(EXPR _refused "${_refused} + 1")
    endif()
endforeach()
foreach(_gone ${_listed})
    message("${_gone}: listed in tests/global_access_allowed.txt but gone: remove its line")
    math(EXPR _refused "${_refused} + 1")
endforeach()
if(_refused)
    message(FATAL_ERROR "${_refused} source(s) reach services outside src/app")
endif()
