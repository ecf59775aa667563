#!/usr/bin/env bash
# Builds and starts Vantrell: only the program, its decoder helper and the pictures it paints at
# build time, with only the packages building and running need.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh vantrell
exec build/src/app/vantrell "$@"
