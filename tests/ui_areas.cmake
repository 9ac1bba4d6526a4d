# The screen areas keep to what they declared (run by ctest as ui_area_includes):
#   cmake -DSOURCE_DIR=<tree> -DDECLARED=<build>/ui_areas_declared.cmake -P tests/ui_areas.cmake
# Fails on a folder under src/ui/ that src/ui/CMakeLists.txt does not declare as an area, and
# on an include of another area's header ("ui/<other>/...") from an area that does not name
# <other> among the areas it depends on. The kit is every area's.
cmake_minimum_required(VERSION 3.24)
include(${DECLARED})
set(_refused 0)
file(GLOB _folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/src/ui ${SOURCE_DIR}/src/ui/*)
foreach(_folder ${_folders})
    if(IS_DIRECTORY ${SOURCE_DIR}/src/ui/${_folder} AND NOT _folder IN_LIST AREAS)
        message("src/ui/${_folder}/ is no declared area: add vexlo_ui_area(${_folder} DEPENDS ...) "
                "to src/ui/CMakeLists.txt, below the areas it needs")
        math(EXPR _refused "${_refused} + 1")
    endif()
endforeach()
foreach(_area ${AREAS})
    file(GLOB_RECURSE _sources ${SOURCE_DIR}/src/ui/${_area}/*.h ${SOURCE_DIR}/src/ui/${_area}/*.cpp)
    foreach(_source ${_sources})
        file(STRINGS ${_source} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"ui/[^/\"]+/")
        foreach(_include ${_includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"ui/([^/\"]+)/.*" "\\1" _to "${_include}")
            if(_to STREQUAL _area OR _to STREQUAL "kit" OR _to IN_LIST DEPENDS_${_area})
                continue()
            endif()
            file(RELATIVE_PATH _where ${SOURCE_DIR} ${_source})
            message("${_where}: includes ui/${_to}/, an area that ui area ${_area} does not "
                    "depend on (declare the edge in src/ui/CMakeLists.txt, or move the code)")
            math(EXPR _refused "${_refused} + 1")
        endforeach()
    endforeach()
endforeach()
if(_refused)
    message(FATAL_ERROR "${_refused} include(s) or folder(s) outside the declared screen areas")
endif()
message("screen areas: ${AREAS}")
