#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-sanitize and
# runs every test there. Memory errors and undefined behaviour fail the test they happen in; leaks
# are reported at each program's end. Suppressions (tests/sanitizers/) name only faults inside the
# system libraries, each with its reason.
#   [JOBS=N] bash scripts/sanitize.sh [ctest options...]      e.g. -R test_badinput
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
# Sanitized compilers and tests take several times the memory: not more side by side than the
# machine carries (about 2 GB each), nor than JOBS=N when that is given.
jobs=${JOBS:-$(nproc)}
mem_jobs=$(( $(awk '/^MemTotal:/ {print $2}' /proc/meminfo) / (2 * 1024 * 1024) ))
[ "$mem_jobs" -lt 1 ] && mem_jobs=1
[ "$jobs" -gt "$mem_jobs" ] && jobs=$mem_jobs
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRELL_SANITIZE=ON >/dev/null
# The build runs our own generators: their leaks at exit are not what this step is about.
ASAN_OPTIONS=detect_leaks=0 cmake --build build-sanitize -j "$jobs"

# Allocation stacks by frame pointers: the slow unwinder on every allocation made fixtures and
# whole batches many times slower, and our own frames, the ones a report is about, all have frame
# pointers. The one test whose suppressions name frames below the system libraries (which have
# none) asks for full stacks itself (FULL_STACKS in cmake/VantrellTest.cmake).
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/sanitizers/ubsan.supp"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" "$@"
