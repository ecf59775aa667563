vantrell_add_test(NAME test_badinput SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_badinput.cpp
    LIBS imaging PkgConfig::MAGICKPP PkgConfig::LIBTIFF)
