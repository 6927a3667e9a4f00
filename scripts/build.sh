#!/usr/bin/env bash
# Configures and builds into build/ (Debug, Ninja, ccache when present). TOLVAR_BUILD_DIR and
# TOLVAR_BUILD_TYPE choose another folder and build type (scripts/run.sh: build-release, Release).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if command -v ccache >/dev/null; then
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  ccache --max-size=10G >/dev/null 2>&1 || true
fi
dir="${TOLVAR_BUILD_DIR:-build}"
type="${TOLVAR_BUILD_TYPE:-Debug}"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
fi
# Moc looks again at the libraries' headers: a header added since the last build is then
# always seen (the sources are globbed, and a kept timestamp would skip the new one).
rm -f "$dir"/src/*_autogen/timestamp
cmake --build "$dir" "$@"
