vantrell_add_test(NAME test_levelseffect SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_levelseffect.cpp LIBS imaging PkgConfig::LCMS2)
