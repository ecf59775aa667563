# The decoder helper with decoders that crash, hang or run away, for the containment tests.
add_executable(vantrell-faulty-decoder ${CMAKE_CURRENT_LIST_DIR}/FaultyDecoder.cpp)
target_link_libraries(vantrell-faulty-decoder PRIVATE imaging)

vantrell_add_test(NAME test_decoderisolation SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_decoderisolation.cpp
    LIBS imaging PkgConfig::OPENJPEG PkgConfig::LCMS2)
add_dependencies(test_decoderisolation vantrell-faulty-decoder)
target_compile_definitions(test_decoderisolation PRIVATE
    VANTRELL_FAULTY_DECODER="$<TARGET_FILE:vantrell-faulty-decoder>")
