# When the levels and watermark steps act, as the adjustment pages leave the settings.
vantrell_add_test(NAME test_levelsgate SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_levelsgate.cpp
    LIBS engine PkgConfig::LCMS2)
