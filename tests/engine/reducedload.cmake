vantrell_add_test(NAME test_reducedload SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_reducedload.cpp LIBS engine)
