# Parts beyond the program (tests, benchmarks, checks) that need tools the
# program does not: a part whose tools are missing is left out and named in one
# closing line, or, with KORVALIN_REQUIRE_ALL, stops the configure.
option(KORVALIN_REQUIRE_ALL "Fail instead of leaving out a test or benchmark whose tools are missing" OFF)

# korvalin_part(VAR "what it is" need...): VAR is true when every need is
# there; a need is a package's <name>_FOUND variable, or a program (a name on
# PATH or a full path), whose path is then in KORVALIN_TOOL_<name>.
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
    if(missing)
        list(JOIN missing ", " missing)
        if(KORVALIN_REQUIRE_ALL)
            message(FATAL_ERROR "${what} need ${missing} (KORVALIN_REQUIRE_ALL is on); script/bootstrap test installs it")
        endif()
        set_property(GLOBAL APPEND PROPERTY KORVALIN_LEFT_OUT "${what} (no ${missing})")
        set(${var} FALSE PARENT_SCOPE)
    else()
        set(${var} TRUE PARENT_SCOPE)
    endif()
endfunction()

# The closing line: everything left out, or nothing.
function(korvalin_report_left_out)
    get_property(left GLOBAL PROPERTY KORVALIN_LEFT_OUT)
    if(left)
        list(JOIN left "; " left)
        message(STATUS "Left out: ${left}")
    endif()
endfunction()
