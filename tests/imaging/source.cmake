vantrell_add_test(NAME test_imagesource SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_imagesource.cpp LIBS imaging)
vantrell_add_test(NAME test_metadata SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_metadata.cpp LIBS imaging)
vantrell_add_test(NAME test_colorspace SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_colorspace.cpp LIBS imaging)
