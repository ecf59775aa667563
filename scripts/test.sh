#!/usr/bin/env bash
# Builds and runs every test headless (JOBS=N: at most N compilers or tests at a time).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "${JOBS:-$(nproc)}"
