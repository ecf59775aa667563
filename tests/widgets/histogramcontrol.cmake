# The levels histogram control.
vantrell_add_test(NAME test_histogramcontrol SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_histogramcontrol.cpp LIBS widgets)
