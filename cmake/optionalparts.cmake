# Parts beyond the program (tests, benchmarks, checks) that need tools the
# program does not: a part whose tools are missing is left out and named in one
# closing line, or, with KORVALIN_REQUIRE_ALL, stops the configure.
option(KORVALIN_REQUIRE_ALL "Fail instead of leaving out a test or benchmark whose tools are missing" OFF)

# What is missing for a part: it is left out and named, or the configure stops.
function(_korvalin_missing what missing)
    list(JOIN missing ", " missing)
    if(KORVALIN_REQUIRE_ALL)
        message(FATAL_ERROR "${what}: missing ${missing} (KORVALIN_REQUIRE_ALL is on); script/bootstrap test installs it")
    endif()
    set_property(GLOBAL APPEND PROPERTY KORVALIN_LEFT_OUT "${what} (no ${missing})")
endfunction()

# Sets VAR to whether nothing is missing; what is missing is left out (or stops the configure).
macro(_korvalin_verdict var what missing)
    if(NOT "${missing}" STREQUAL "")
        _korvalin_missing("${what}" "${missing}")
        set(${var} FALSE)
    else()
        set(${var} TRUE)
    endif()
endmacro()

# korvalin_part(VAR "what it is" need...): VAR is true when every need is
# there; a need is a package's <name>_FOUND variable, or a program (a name on
# PATH or a full path), whose path is then in KORVALIN_TOOL_<name>. The tests'
# programs are rows of the tools list instead (korvalin_tool, korvalin_needs).
function(korvalin_part var what)
    set(missing "")
    foreach(need IN LISTS ARGN)
        if(need MATCHES "^(.*)_FOUND$")
            if(NOT ${need})
                list(APPEND missing ${CMAKE_MATCH_1})
            endif()
        else()
            string(MAKE_C_IDENTIFIER "${need}" id)
            find_program(KORVALIN_TOOL_${id} ${need})
            if(NOT KORVALIN_TOOL_${id})
                list(APPEND missing ${need})
            endif()
        endif()
    endforeach()
    _korvalin_verdict(${var} "${what}" "${missing}")
    set(${var} ${${var}} PARENT_SCOPE)
endfunction()

# korvalin_tool(NAME PACKAGE PART...): one row of the tools list. NAME is a
# program looked for on PATH (its path then in the cache variable
# KORVALIN_TOOL_<NAME>, which may point elsewhere) or a file's full path;
# PACKAGE is the Debian package that installs it (what `dpkg -S` says of it);
# each PART names what needs it, as korvalin_needs() asks. The rows are written
# to tools.txt in the build folder, found or not, for script/test's check that
# bootstrap installs every one.
function(korvalin_tool name package)
    if(IS_ABSOLUTE "${name}")
        set(path "${name}")
    else()
        string(MAKE_C_IDENTIFIER "${name}" id)
        # On PATH alone, where the tests look for it.
        find_program(KORVALIN_TOOL_${id} ${name} NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
        set(path "${KORVALIN_TOOL_${id}}")
    endif()
    if(NOT path OR NOT EXISTS "${path}")
        set(path "")
    endif()
    list(JOIN ARGN "," parts)
    set_property(GLOBAL APPEND PROPERTY KORVALIN_TOOLS "${name}|${path}|${package}|${parts}")
    file(APPEND "${CMAKE_BINARY_DIR}/tools.txt" "${name}\t${path}\t${package}\t${parts}\n")
endfunction()

# The list starts afresh with each configure.
file(REMOVE "${CMAKE_BINARY_DIR}/tools.txt")

# korvalin_needs(VAR "what it is" PART...): VAR is true when every row of the
# tools list that names one of the parts was found; a missing one is named with
# its package, in the Left out line or, with KORVALIN_REQUIRE_ALL, in the error.
function(korvalin_needs var what)
    get_property(rows GLOBAL PROPERTY KORVALIN_TOOLS)
    set(missing "")
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 name)
        list(GET row 1 path)
        list(GET row 2 package)
        list(GET row 3 parts)
        string(REPLACE "," ";" parts "${parts}")
        set(named FALSE)
        foreach(part IN LISTS ARGN)
            if(part IN_LIST parts)
                set(named TRUE)
            endif()
        endforeach()
        if(named AND NOT path)
            list(APPEND missing "${name} (package ${package})")
        endif()
    endforeach()
    _korvalin_verdict(${var} "${what}" "${missing}")
    set(${var} ${${var}} PARENT_SCOPE)
endfunction()

# The closing line: everything left out, or nothing.
function(korvalin_report_left_out)
    get_property(left GLOBAL PROPERTY KORVALIN_LEFT_OUT)
    if(left)
        list(JOIN left "; " left)
        message(STATUS "Left out: ${left}")
    endif()
endfunction()
