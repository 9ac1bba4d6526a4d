# No process-wide accessors outside the composition root (run by ctest as global_access):
#   cmake -DSOURCE_DIR=<tree> -P tests/global_access.cmake
# Services are made once in src/app and handed down by constructor; a `X::instance()`,
# `X::get()`, `X::platform()`, `X::system()`, `X::secure()`, `X::installed()`,
# `BluetoothLink::install(...)` or `ServiceRegistry::current()` anywhere under src/ but src/app fails the
# check (the definition of a const member named get() or instance() is no such call), and so
# does state kept in a function-static or a file-static of a source, or in a static of a
# header (an inline function's, or a class's static data member): `static Cache cache;`,
# `static auto *loader = new ...;`, `static X &x = *new X;`; a `static const` or
# `static constexpr` is no state.
# tests/global_access_allowed.txt lists the sources that still reach one, with how many
# times: a source not listed, or one reaching more often than listed, fails; one reaching
# less often than listed fails too, until its figure is lowered (the list only shrinks).
# Qt's own accessors (QCoreApplication::instance()) are not the project's and are not counted,
# but the program's folder is read in src/app alone: `applicationDirPath()` and
# `applicationFilePath()` count as accessors (the folder reaches the rest as base::Modules).
cmake_minimum_required(VERSION 3.24)
include(${CMAKE_CURRENT_LIST_DIR}/shrinking_list.cmake)
vexlo_read_shrinking_list(${SOURCE_DIR}/tests/global_access_allowed.txt)
file(GLOB_RECURSE _sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
foreach(_source ${_sources})
    if(_source MATCHES "^src/app/")
        continue()
    endif()
    file(READ ${SOURCE_DIR}/${_source} _text)
    # A const member's definition (`QCoro::Task<QuerySnapshot> Query::get() const`, a read of
    # a document) reaches nothing: matched with its `const` and dropped; a static call is never
    # followed by one.
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z_0-9]*::(instance|get|platform|system|secure|installed)\\(\\)([ \t\r\n]*const)?|BluetoothLink::install\\(|ServiceRegistry::current\\(\\)" _uses "${_text}")
    list(FILTER _uses EXCLUDE REGEX "^Q[A-Z]")
    list(FILTER _uses EXCLUDE REGEX "const$")
    # Factories that make a new object at each call hold nothing process-wide.
    list(FILTER _uses EXCLUDE REGEX "^(DisplayWake|LocationSource)::platform")
    string(REGEX MATCHALL "application(Dir|File)Path\\(\\)" _folders "${_text}")
    list(APPEND _uses ${_folders})
    # State held by a static: indented in a function or a class, or at the top of the file.
    # A static member function's declaration is followed by its parameters, not matched.
    if(_source MATCHES "\\.(cpp|h)$")
        string(REGEX MATCHALL "\n[ \t]*static[ \t]+[A-Za-z_][A-Za-z_0-9:<>, ]*[ \t*&]+[A-Za-z_][A-Za-z_0-9]*[ \t]*(;|=|{)" _statics "${_text}")
        list(FILTER _statics EXCLUDE REGEX "static[ \t]+(const|constexpr|inline)[ \t]")
        foreach(_static ${_statics})
            string(STRIP "${_static}" _static)
            list(APPEND _uses "${_static}")
        endforeach()
    endif()
    list(LENGTH _uses _count)
    list(REMOVE_DUPLICATES _uses)
    vexlo_weigh_source(${_source} ${_count}
            "${_count} process-wide accessor call(s) (${_uses}): take the service from the constructor (made in src/app/app_services.cpp)")
endforeach()
vexlo_listed_but_gone()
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
