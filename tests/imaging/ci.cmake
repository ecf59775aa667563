vantrell_add_test(NAME test_ci SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ci.cpp LIBS imaging)
