vantrell_add_test(NAME test_streameddecode SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_streameddecode.cpp LIBS engine)
