# vantrell_add_test(NAME name SOURCES a.cpp... LIBS lib... [HEAVY kind] [FULL_STACKS] [OWN_DISPLAY])
# One QtTest executable registered with CTest, run headless.
#   HEAVY kind   the test drives whole batches ("batch") or renders and runner batches ("render")
#                through the program with a worker per core: no two tests of one kind run side by
#                side, so they do not starve each other; the light tests fill the cores around
#                them. Two kinds rather than one lock keep the suite's length near that of the
#                longest test of each kind.
#   FULL_STACKS  in the sanitized build, leak reports carry full stacks (slow unwinding on every
#                allocation), for a suppression that names a frame below the system libraries.
#   OWN_DISPLAY  the test starts its own X server and window manager (windows get real frames
#                there) and chooses the platform itself: its environment leaves the offscreen
#                platform out.

# The suite's limits, in one place. Each awaited event has its own bound in the tests
# (tests/TestWaits.h, 120 s); the limit of one test function lies far above it, so a slow machine
# fails a test only where an event never comes, and CTest's limit of the whole program above that.
set(VANTRELL_TEST_FUNCTION_TIMEOUT_MS 1200000)
set(VANTRELL_TEST_TIMEOUT_S 2400)

function(vantrell_add_test)
    cmake_parse_arguments(T "FULL_STACKS;OWN_DISPLAY" "NAME;HEAVY" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Test)
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    # The build's pictures, where the program would have its own.
    vantrell_pictures_beside()
    # Images of the formats outside the mainstream are decoded by the helper program.
    add_dependencies(${T_NAME} vantrell-decoder)
    # Each test has a home of its own, so preferences, presets and the Trash of a test never
    # reach the user's and tests running side by side never meet.
    set(_home ${PROJECT_BINARY_DIR}/test-home/${T_NAME})
    file(MAKE_DIRECTORY ${_home})
    set(_platform "QT_QPA_PLATFORM=offscreen;")
    if(T_OWN_DISPLAY)
        set(_platform "")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "${_platform}QTEST_FUNCTION_TIMEOUT=${VANTRELL_TEST_FUNCTION_TIMEOUT_MS};VANTRELL_SOURCE_DIR=${PROJECT_SOURCE_DIR};VANTRELL_BINARY_DIR=${PROJECT_BINARY_DIR};HOME=${_home};XDG_CONFIG_HOME=${_home}/.config;XDG_DATA_HOME=${_home}/.local/share;XDG_CACHE_HOME=${_home}/.cache"
        TIMEOUT ${VANTRELL_TEST_TIMEOUT_S})
    if(T_HEAVY)
        set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK vantrell_heavy_${T_HEAVY})
    endif()
    if(T_FULL_STACKS AND VANTRELL_SANITIZE)
        # Later flags in ASAN_OPTIONS win over earlier ones.
        set_tests_properties(${T_NAME} PROPERTIES
            ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
    endif()
endfunction()
