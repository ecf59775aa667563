vantrell_add_test(NAME test_formats SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_formats.cpp
    LIBS imaging PkgConfig::LIBTIFF)
