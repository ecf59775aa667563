vantrell_add_test(NAME test_upright SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_upright.cpp LIBS engine)
