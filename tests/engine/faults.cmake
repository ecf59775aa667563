vantrell_add_test(NAME test_batchfaults SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_batchfaults.cpp
    LIBS engine PkgConfig::OPENJPEG)
add_dependencies(test_batchfaults vantrell-run vantrell-faulty-decoder)
target_compile_definitions(test_batchfaults PRIVATE
    VANTRELL_FAULTY_DECODER="$<TARGET_FILE:vantrell-faulty-decoder>")
