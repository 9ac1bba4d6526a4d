# No process-wide accessors outside the composition root (run by ctest as global_access):
#   cmake -DSOURCE_DIR=<tree> -P tests/global_access.cmake
# Services are made once in src/app and handed down by constructor; a `X::instance()`,
# `X::get()` or `ServiceRegistry::current()` anywhere under src/ but src/app fails the check
# (the definition of a const member named get() or instance() is no such call).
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
    # A const member's definition (`QCoro::Task<QuerySnapshot> Query::get() const`, a read of
    # a document) reaches nothing: matched with its `const` and dropped; a static call is never
    # followed by one.
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z_0-9]*::(instance|get)\\(\\)([ \t\r\n]*const)?|ServiceRegistry::current\\(\\)" _uses "${_text}")
    list(FILTER _uses EXCLUDE REGEX "^Q[A-Z]")
    list(FILTER _uses EXCLUDE REGEX "const$")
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
# No preference read or written by its bare name: a base::Prefs call whose key is a string
# literal ("shop_name", QStringLiteral("shop_name"), u"shop_name"_s) fails anywhere under src/
# but src/base/pref_key.*; the key is declared once as a base::PrefKey (or base::PrefFamily)
# and read and written through it.
set(_prefs_call "(\\.|->)(getString|getStringOpt|getStringList|getInt|getDouble|getBool|setString|setStringList|setInt|setDouble|setBool|setValueChecked)\\(")
set(_prefs_any_call "[Pp][Rr][Ee][Ff][A-Za-z_0-9]*(\\(\\))?(\\.|->)(value|contains|remove|setValue)\\(")
set(_literal_key "[ \n]*(QStringLiteral\\(|QLatin1String\\(|QString::fromLatin1\\(|QString::fromUtf8\\(|QString\\(|u8?)?\"[^\"\n]*\"")
set(_literal_keys 0)
foreach(_source ${_sources})
    if(_source MATCHES "^src/base/pref_key\\.")
        continue()
    endif()
    file(READ ${SOURCE_DIR}/${_source} _text)
    string(REGEX MATCHALL "${_prefs_call}${_literal_key}|${_prefs_any_call}${_literal_key}" _calls "${_text}")
    foreach(_call ${_calls})
        string(REGEX REPLACE "[ \n]+" " " _call "${_call}")
        message("${_source}: a preference by its bare name (${_call}): declare it once as a "
                "base::PrefKey in its area's *_prefs.h and read it through that")
        math(EXPR _literal_keys "${_literal_keys} + 1")
    endforeach()
endforeach()
if(_refused)
    message(FATAL_ERROR "${_refused} source(s) reach services outside src/app")
endif()
if(_literal_keys)
    message(FATAL_ERROR "${_literal_keys} preference call(s) with a literal key")
endif()
