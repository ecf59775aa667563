vantrell_add_test(NAME test_formats_runner SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_formats_runner.cpp
    LIBS engine PkgConfig::LIBTIFF)
