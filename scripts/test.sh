#!/usr/bin/env bash
# Builds everything and runs every test (offscreen, each on fresh copies of the template databases).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
mkdir -p fblock
jobs=$(nproc)
ctest --output-on-failure -j "$jobs" "$@"
