vantrell_add_test(NAME test_atomicfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_atomicfile.cpp LIBS imaging)
