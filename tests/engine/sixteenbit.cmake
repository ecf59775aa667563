vantrell_add_test(NAME test_sixteenbit SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sixteenbit.cpp LIBS engine)
