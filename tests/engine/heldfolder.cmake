vantrell_add_test(NAME test_heldfolder SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_heldfolder.cpp LIBS engine)
