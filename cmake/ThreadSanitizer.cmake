# Builds with ThreadSanitizer (VANTRELL_TSAN, GCC or clang): a data race between our threads (the
# engine, its workers, the decoder pool, the windows' background jobs) fails the test it happens
# in. scripts/tsan.sh builds build-tsan and runs the threaded tests there.
option(VANTRELL_TSAN "Build with ThreadSanitizer" OFF)

if(VANTRELL_TSAN)
    if(VANTRELL_SANITIZE)
        message(FATAL_ERROR "VANTRELL_TSAN and VANTRELL_SANITIZE cannot be combined: build them apart")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
    add_compile_definitions(VANTRELL_THREAD_SANITIZER=1)
endif()
