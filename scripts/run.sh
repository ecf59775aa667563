#!/usr/bin/env bash
# Builds and starts Vantrell.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/src/app/vantrell "$@"
