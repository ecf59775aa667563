# vantrell_add_test(NAME name SOURCES a.cpp... LIBS lib...)
# One QtTest executable registered with CTest, run headless.
function(vantrell_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Test)
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    # Images of the formats outside the mainstream are decoded by the helper program.
    add_dependencies(${T_NAME} vantrell-decoder)
    # Each test has a home of its own, so preferences, presets and the Trash of a test never
    # reach the user's and tests running side by side never meet.
    set(_home ${PROJECT_BINARY_DIR}/test-home/${T_NAME})
    file(MAKE_DIRECTORY ${_home})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VANTRELL_SOURCE_DIR=${PROJECT_SOURCE_DIR};VANTRELL_BINARY_DIR=${PROJECT_BINARY_DIR};HOME=${_home};XDG_CONFIG_HOME=${_home}/.config;XDG_DATA_HOME=${_home}/.local/share;XDG_CACHE_HOME=${_home}/.cache"
        TIMEOUT 600)
endfunction()
