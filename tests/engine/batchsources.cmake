# A batch's outputs never take the place of its sources.
vantrell_add_test(NAME test_batchsources SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_batchsources.cpp LIBS engine)
