vantrell_add_test(NAME test_filterchain SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_filterchain.cpp LIBS engine)
