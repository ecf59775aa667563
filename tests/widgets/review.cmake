vantrell_add_test(NAME test_review_widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_review_widgets.cpp LIBS widgets)
