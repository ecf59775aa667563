#!/usr/bin/env bash
# Builds the tests whose code runs threads of ours (the engine and its workers, the decoder
# helpers, side-by-side writers) with ThreadSanitizer into ./build-tsan and runs them there. A data
# race fails the test it happens in. Only our own code is instrumented: calls from the system
# libraries are not checked (they sync their threads in ways it cannot see), and suppressions
# (tests/sanitizers/tsan.supp) name only races inside them, each with its reason.
#   [JOBS=N] [TESTS=regex] bash scripts/tsan.sh [ctest options...]   e.g. --repeat until-fail:10
set -euo pipefail
cd "$(dirname "$0")/.."
tests=${TESTS:-'^test_(engineloop|runner|convertfile|combinedpdf|batchfaults|parallel|decoderisolation|atomicfile)$'}
jobs=${JOBS:-4}
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRELL_TSAN=ON >/dev/null
targets=$(ctest --test-dir build-tsan -N -R "$tests" | awk '/Test +#/ {print $3}')
cmake --build build-tsan -j "$jobs" --target $targets
export TSAN_OPTIONS="second_deadlock_stack=1:die_after_fork=0:ignore_noninstrumented_modules=1:suppressions=$PWD/tests/sanitizers/tsan.supp:${TSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-tsan -R "$tests" --output-on-failure -j "$jobs" "$@"
