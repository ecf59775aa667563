# vantrell_pictures_beside([DIR folder])
# The program finds its pictures in "Resources" beside itself and nowhere else. Whatever runs
# from the build tree (the program, tests, tools, benchmarks) gets a link of that name to the
# pictures tools/artgen paints (VANTRELL_RESOURCES_DIR) in the folder its executables land in:
# the current binary folder, or DIR.
function(vantrell_pictures_beside)
    cmake_parse_arguments(P "" "DIR" "" ${ARGN})
    if(NOT P_DIR)
        set(P_DIR ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    if(NOT P_DIR STREQUAL PROJECT_BINARY_DIR)
        # Relative, so the build folder may move.
        file(RELATIVE_PATH _to ${P_DIR} ${VANTRELL_RESOURCES_DIR})
        file(CREATE_LINK ${_to} ${P_DIR}/Resources SYMBOLIC)
    endif()
endfunction()
