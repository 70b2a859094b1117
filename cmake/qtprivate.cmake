# Qt's private Core and Gui headers, for the window-system glue and the tests that
# drive Qt's platform interface: link qtprivate. By path, since Qt6::GuiPrivate drags
# in xkbcommon's CMake target. A target, not a variable, so it does not matter which
# directory is read first.
add_library(qtprivate INTERFACE)
foreach(module Core Gui)
    get_target_property(includes Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    list(FILTER includes INCLUDE REGEX "/Qt${module}$")
    list(GET includes 0 include)
    target_include_directories(qtprivate SYSTEM INTERFACE
        ${include}/${Qt6${module}_VERSION} ${include}/${Qt6${module}_VERSION}/Qt${module})
endforeach()
target_link_libraries(qtprivate INTERFACE Qt6::Gui)
