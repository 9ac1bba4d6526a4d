# The bookkeeping of a list that only shrinks, shared by the source checks (global_access,
# money_doubles): a file of "<source> <count>" lines (# starts a comment) says how often a
# source may still do what the check refuses. A source doing it more often than listed fails;
# one doing it less often fails too, until its figure is lowered; a listed source that is gone
# fails until its line is removed. Each macro works on the caller's variables: _refused counts
# the sources refused.

# Reads the list: _allowed_<source> for each line, _listed the sources named.
macro(vexlo_read_shrinking_list file)
    set(_listed)
    set(_refused 0)
    file(STRINGS ${file} _shrinking_lines REGEX "^[^#]")
    foreach(_line ${_shrinking_lines})
        string(REGEX MATCH "^([^ ]+) +([0-9]+)" _ "${_line}")
        set(_allowed_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
        list(APPEND _listed ${CMAKE_MATCH_1})
    endforeach()
    set(_shrinking_file ${file})
endmacro()

# Weighs `count` uses of `source` against the list; `too_many` is the message when over.
macro(vexlo_weigh_source source count too_many)
    set(_allowed 0)
    if(DEFINED _allowed_${source})
        set(_allowed ${_allowed_${source}})
        list(REMOVE_ITEM _listed ${source})
    endif()
    if(${count} GREATER _allowed)
        message("${source}: ${too_many}, ${_allowed} allowed")
        math(EXPR _refused "${_refused} + 1")
    elseif(${count} LESS _allowed)
        message("${source}: ${count} left, ${_allowed} allowed: lower its figure in ${_shrinking_file}")
        math(EXPR _refused "${_refused} + 1")
    endif()
endmacro()

# After every source was weighed: the listed sources not met any more.
macro(vexlo_listed_but_gone)
    foreach(_gone ${_listed})
        message("${_gone}: listed in ${_shrinking_file} but gone: remove its line")
        math(EXPR _refused "${_refused} + 1")
    endforeach()
endmacro()
