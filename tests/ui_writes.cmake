# No write to the shop's records from a screen (run by ctest as ui_writes):
#   cmake -DSOURCE_DIR=<tree> -P tests/ui_writes.cmake
# A screen changes records only through an operation of src/data, one call in one transaction.
# Under src/ui the check refuses the repository's document writes (`setDoc`, `addDoc`,
# `incField`), a transaction of the store (`atomically`) and the document facade's writes: a reference's `set`/`update`/`remove` (on a
# name ending in `ref` or `doc`, or on `.doc(...)`), a collection's `add` and a batch.
# tests/ui_writes_allowed.txt lists the sources that still write, with how many times; the
# list only shrinks, as the accessor check's does.
cmake_minimum_required(VERSION 3.24)
include(${CMAKE_CURRENT_LIST_DIR}/shrinking_list.cmake)
vexlo_read_shrinking_list(${SOURCE_DIR}/tests/ui_writes_allowed.txt)
set(_ws "[ \t\r\n]*")
set(_repo_write "[^A-Za-z_0-9](setDoc|addDoc|incField)\\(")
set(_ref_write "([Rr]ef|[Dd]oc)(\\([^();]*\\))?${_ws}\\.(set|update|remove)\\(")
set(_chain_write "\\.doc\\([^();]*\\)${_ws}\\.(set|update|remove)\\(")
set(_other_write "(\\.|->)atomically\\(|\\.collection\\([^();]*\\)${_ws}\\.add\\(|\\.batch\\(\\)|WriteBatch")
file(GLOB_RECURSE _sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/ui/*.h ${SOURCE_DIR}/src/ui/*.cpp)
foreach(_source ${_sources})
    file(READ ${SOURCE_DIR}/${_source} _text)
    string(REGEX MATCHALL "${_repo_write}|${_ref_write}|${_chain_write}|${_other_write}" _writes "${_text}")
    list(LENGTH _writes _count)
    vexlo_weigh_source(${_source} ${_count}
            "${_count} write(s) of records (${_writes}): call the operation of its data area instead")
endforeach()
vexlo_listed_but_gone()
if(_refused)
    message(FATAL_ERROR "${_refused} screen source(s) write records themselves")
endif()
