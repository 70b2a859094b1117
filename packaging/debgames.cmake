# Run by CPack on the staged .deb tree before it is packed: moves the program
# from usr/bin to usr/games, where Debian's policy puts games.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${root}/bin/korvalin")
    message(FATAL_ERROR "the staged package has no ${root}/bin/korvalin")
endif()
file(MAKE_DIRECTORY "${root}/games")
file(RENAME "${root}/bin/korvalin" "${root}/games/korvalin")
file(GLOB left "${root}/bin/*")
if(NOT left)
    file(REMOVE_RECURSE "${root}/bin")
endif()
