# The areas of src/core or src/data keep to what they declared (run by ctest as
# core_area_includes and data_area_includes):
#   cmake -DSOURCE_DIR=<tree> -DLAYER=core -P tests/layer_areas.cmake
# Reads src/<layer>/areas.cmake, where each area names the areas of its layer it includes
# (vexlo_area(<area> USES <area> ...)). Fails on a folder under src/<layer>/ that is not
# declared, a declared area without a folder, a use of an undeclared area, two areas that
# name each other, and an include of another area's header ("<layer>/<other>/...") from an
# area that does not name <other>.
cmake_minimum_required(VERSION 3.24)
set(AREAS "")
function(vexlo_area area)
    cmake_parse_arguments(_a "" "" "USES" ${ARGN})
    if(area IN_LIST AREAS)
        message(FATAL_ERROR "src/${LAYER}/areas.cmake declares ${area} twice")
    endif()
    set(AREAS ${AREAS} ${area} PARENT_SCOPE)
    set(USES_${area} "${_a_USES}" PARENT_SCOPE)
endfunction()
include(${SOURCE_DIR}/src/${LAYER}/areas.cmake)

set(_refused 0)
file(GLOB _folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/src/${LAYER} ${SOURCE_DIR}/src/${LAYER}/*)
foreach(_folder ${_folders})
    if(IS_DIRECTORY ${SOURCE_DIR}/src/${LAYER}/${_folder} AND NOT _folder IN_LIST AREAS)
        message("src/${LAYER}/${_folder}/ is no declared area: add vexlo_area(${_folder} USES ...) "
                "to src/${LAYER}/areas.cmake")
        math(EXPR _refused "${_refused} + 1")
    endif()
endforeach()
foreach(_area ${AREAS})
    if(NOT IS_DIRECTORY ${SOURCE_DIR}/src/${LAYER}/${_area})
        message("src/${LAYER}/areas.cmake declares ${_area}, which has no folder src/${LAYER}/${_area}/")
        math(EXPR _refused "${_refused} + 1")
    endif()
    foreach(_used ${USES_${_area}})
        if(NOT _used IN_LIST AREAS)
            message("${LAYER} area ${_area} uses ${_used}, which is no declared area")
            math(EXPR _refused "${_refused} + 1")
        elseif(_area IN_LIST USES_${_used} AND _area STRLESS _used)
            message("${LAYER} areas ${_area} and ${_used} use each other: move what both need into "
                    "one of them or into a lower area, and keep one use")
            math(EXPR _refused "${_refused} + 1")
        endif()
    endforeach()
endforeach()
set(_unused "")
foreach(_area ${AREAS})
    file(GLOB_RECURSE _sources ${SOURCE_DIR}/src/${LAYER}/${_area}/*.h
         ${SOURCE_DIR}/src/${LAYER}/${_area}/*.cpp)
    set(_reached "")
    foreach(_source ${_sources})
        file(STRINGS ${_source} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${LAYER}/[^/\"]+/")
        foreach(_include ${_includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"${LAYER}/([^/\"]+)/.*" "\\1" _to
                   "${_include}")
            if(_to STREQUAL _area)
                continue()
            endif()
            list(APPEND _reached ${_to})
            if(_to IN_LIST USES_${_area})
                continue()
            endif()
            file(RELATIVE_PATH _where ${SOURCE_DIR} ${_source})
            message("${_where}: includes ${LAYER}/${_to}/, an area that ${LAYER} area ${_area} does "
                    "not use (name it in src/${LAYER}/areas.cmake, unless ${_to} uses ${_area}: "
                    "then move the code)")
            math(EXPR _refused "${_refused} + 1")
        endforeach()
    endforeach()
    foreach(_used ${USES_${_area}})
        if(NOT _used IN_LIST _reached)
            list(APPEND _unused "${_area} -> ${_used}")
        endif()
    endforeach()
endforeach()
if(_refused)
    message(FATAL_ERROR "${_refused} include(s), folder(s) or use(s) outside the declared ${LAYER} areas")
endif()
if(_unused)
    # Not refused: an area may name a use its code no longer has; drop it when you see it.
    message("uses no longer included: ${_unused}")
endif()
list(LENGTH AREAS _count)
message("${LAYER} areas (${_count}): ${AREAS}")
