#!/usr/bin/env bash
# Fuzzes the image reader (ImageSource, the property dictionaries and the metadata groups) with
# libFuzzer, under AddressSanitizer and UndefinedBehaviorSanitizer, for a given time.
#   bash scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]      (default 600)
# Builds build-fuzz with clang, writes seed files of every input format into build-fuzz/fuzz/seeds,
# keeps what it learns in build-fuzz/fuzz/corpus, and a crashing or hanging input in
# build-fuzz/fuzz/artifacts (then exits non-zero). Faults the decoder helper contained are kept,
# with their reason, in build-fuzz/fuzz/contained.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
bash scripts/setup.sh --tests
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVANTRELL_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzz-imagesource fuzz-seeds vantrell-decoder -j "${JOBS:-$(nproc)}"
work=build-fuzz/fuzz
mkdir -p "$work/corpus" "$work/artifacts" "$work/contained"
rm -rf "$work/seeds"
# The seed maker is a tool, not under test: its libraries' leaks at exit do not matter.
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen build-fuzz/fuzz/fuzz-seeds "$work/seeds"

# Leaks are looked for at the end of each input; the system libraries' own caches are no leaks of
# ours (tests/sanitizers/lsan.supp names each with its reason).
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/sanitizers/ubsan.supp"
export VANTRELL_FUZZ_CONTAINED="$PWD/$work/contained"
export QT_QPA_PLATFORM=offscreen
exec build-fuzz/fuzz/fuzz-imagesource "$work/corpus" "$work/seeds" \
    -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -max_len=262144 \
    -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$@"
