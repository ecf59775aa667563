vantrell_add_test(NAME test_metadata_flow SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_metadata_flow.cpp LIBS engine)
add_dependencies(test_metadata_flow vantrell-run)
