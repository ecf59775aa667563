vantrell_add_test(NAME test_uprightdecode SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_uprightdecode.cpp LIBS imaging)
