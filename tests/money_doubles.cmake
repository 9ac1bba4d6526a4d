# No new amount held as a bare double (run by ctest as money_doubles):
#   cmake -DSOURCE_DIR=<tree> -P tests/money_doubles.cmake
# Money is base::Money (whole minor units with a currency); a `double` whose name says it is an
# amount (price, amount, total, cost, fee, discount, deposit, paid, cash, credit, change,
# balance, revenue, ...) under src/core, src/data, src/docs or src/ui fails the check. A name that
# also says it is a rate, a share, a quantity or a size (`vatRate`, `discountPercent`,
# `totalQty`, `priceWidth`) is no amount and is not counted: name a rate as one.
# tests/money_doubles_allowed.txt lists the sources that still hold such doubles, with how
# many: a source not listed, or holding more than listed, fails; one holding fewer fails too,
# until its figure is lowered (the list only shrinks).
cmake_minimum_required(VERSION 3.24)
set(_amount_words price prices amount amounts total totals subtotal subtotals cost costs fee fees
    discount discounts deposit deposits paid cash credit credits change balance balances revenue
    revenues refund refunds debt debts profit profits owed due tendered payout payouts
    commission commissions income expense expenses spend spent wage wages salary tip tips sum sums
    pay payment payments charge charges)
set(_not_amount_words rate rates pct percent percents percentage ratio ratios share shares weight
    weights factor scale qty qtys quantity quantities count counts units unit_count kg gram grams
    width height w h x y px pt mm size radius angle ms sec secs seconds minutes hours days
    heights widths top left right bottom stock opacity alpha per frac fraction progress)
include(${CMAKE_CURRENT_LIST_DIR}/shrinking_list.cmake)
vexlo_read_shrinking_list(${SOURCE_DIR}/tests/money_doubles_allowed.txt)
set(_total 0)
set(_files 0)
file(GLOB_RECURSE _sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/src/core/*.h ${SOURCE_DIR}/src/core/*.cpp
    ${SOURCE_DIR}/src/data/*.h ${SOURCE_DIR}/src/data/*.cpp
    ${SOURCE_DIR}/src/docs/*.h ${SOURCE_DIR}/src/docs/*.cpp
    ${SOURCE_DIR}/src/ui/*.h ${SOURCE_DIR}/src/ui/*.cpp)
foreach(_source ${_sources})
    file(READ ${SOURCE_DIR}/${_source} _text)
    # Comments say what a figure is; only code declares one.
    string(REGEX REPLACE "//[^\n]*" "" _text "${_text}")
    string(REGEX MATCHALL "(double|<double>)[ \t&*]+[A-Za-z_][A-Za-z_0-9:]*" _decls "${_text}")
    set(_count 0)
    set(_names)
    foreach(_decl ${_decls})
        string(REGEX REPLACE "^.*[ \t&*:]" "" _name "${_decl}")
        # camelCase and snake_case into words: "finalAmountLak" -> " final amount lak "
        string(REGEX REPLACE "([A-Z])" " \\1" _words "${_name}")
        string(REPLACE "_" " " _words "${_words}")
        string(TOLOWER " ${_words} " _words)
        set(_is_amount FALSE)
        foreach(_w ${_amount_words})
            if(_words MATCHES " ${_w} ")
                set(_is_amount TRUE)
                break()
            endif()
        endforeach()
        if(_is_amount)
            foreach(_w ${_not_amount_words})
                if(_words MATCHES " ${_w} ")
                    set(_is_amount FALSE)
                    break()
                endif()
            endforeach()
        endif()
        if(_is_amount)
            math(EXPR _count "${_count} + 1")
            list(APPEND _names ${_name})
        endif()
    endforeach()
    if(_count GREATER 0)
        math(EXPR _total "${_total} + ${_count}")
        math(EXPR _files "${_files} + 1")
    endif()
    list(REMOVE_DUPLICATES _names)
    vexlo_weigh_source(${_source} ${_count}
            "${_count} amount(s) held as double (${_names}): hold it as base::Money, or name a rate as one (Rate, Percent, Qty)")
endforeach()
vexlo_listed_but_gone()
message("money_doubles: ${_total} amount double(s) in ${_files} source(s)")
if(_refused)
    message(FATAL_ERROR "${_refused} source(s) hold amounts as double")
endif()
