vantrell_add_test(NAME test_parallel SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_parallel.cpp LIBS engine)
add_dependencies(test_parallel vantrell-run)
