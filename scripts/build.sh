#!/usr/bin/env bash
# Configures and builds into build/ (Debug, Ninja, ccache when present).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if command -v ccache >/dev/null; then
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  ccache --max-size=5G >/dev/null 2>&1 || true
fi
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
# Moc looks again at the libraries' headers: a header added since the last build is then
# always seen (the sources are globbed, and a kept timestamp would skip the new one).
rm -f build/src/*_autogen/timestamp
cmake --build build "$@"
