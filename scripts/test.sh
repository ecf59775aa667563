#!/usr/bin/env bash
# Builds everything and runs every test headless, then checks the layers and a standalone install
# (JOBS=N: at most N compilers or tests at a time).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
bash scripts/check-layers.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "${JOBS:-$(nproc)}"
bash scripts/check-install.sh
