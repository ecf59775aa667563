vantrell_add_test(NAME test_review SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_review.cpp LIBS engine)
