vantrell_add_test(NAME test_colourkept SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_colourkept.cpp
    LIBS engine PkgConfig::LCMS2)
