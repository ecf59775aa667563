# Builds with AddressSanitizer and UndefinedBehaviorSanitizer (VANTRELL_SANITIZE, any compiler),
# and the libFuzzer target of the image reader (VANTRELL_FUZZ: clang, and sanitized as well).
#   scripts/sanitize.sh   builds build-sanitize and runs the tests in it
#   scripts/fuzz.sh       builds build-fuzz and runs the fuzzer for a given time
option(VANTRELL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VANTRELL_FUZZ "Build the fuzzer of the image reader (clang only; implies VANTRELL_SANITIZE)" OFF)

if(VANTRELL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VANTRELL_FUZZ needs clang: CC=clang-14 CXX=clang++-14 cmake -DVANTRELL_FUZZ=ON ...")
    endif()
    set(VANTRELL_SANITIZE ON)
    # Coverage for the fuzzer in every library; only the fuzzer itself links libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(VANTRELL_SANITIZE)
    # Undefined behaviour stops the program, so a test cannot pass over it.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    add_compile_definitions(VANTRELL_ADDRESS_SANITIZER=1)
    # Line tables are all a report needs; full debug info would make every instrumented test
    # binary some 140 MB, too much disk for building them all.
    add_compile_options(-g1)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12's bounds analysis of the instrumented code warns of paths the size checks
        # before each read rule out (a QByteArray's shared empty buffer): noise, not findings.
        add_compile_options(-Wno-array-bounds)
    endif()
endif()
