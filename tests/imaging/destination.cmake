vantrell_add_test(NAME test_imagedestination SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_imagedestination.cpp
    LIBS imaging PkgConfig::MAGICKPP)
vantrell_add_test(NAME test_pdfdocument SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_pdfdocument.cpp LIBS imaging)
