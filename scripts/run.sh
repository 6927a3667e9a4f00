#!/usr/bin/env bash
# Builds the program and runs it on an embedded database with demo data.
# The program is built optimised into build-release/. The program folder is build-release/bin (beside the executable): config.ini, base/, DBSat/, Reportes/, Log/.
#   scripts/run.sh           keeps the data of earlier runs
#   scripts/run.sh --reset   starts again from fresh demo databases
set -euo pipefail
cd "$(dirname "$0")/.."
TOLVAR_BUILD_DIR=build-release TOLVAR_BUILD_TYPE=Release bash scripts/build.sh --target TolvarPDV TolvarBackup tolvar-mkfolder
folder=build-release/bin
if [ "${1:-}" = "--reset" ] || [ ! -f "$folder/base/ventas.fdb" ]; then
  ./build-release/bin/tolvar-mkfolder "$folder" --demo
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1366x768x24" ./build-release/bin/TolvarPDV
fi
exec ./build-release/bin/TolvarPDV
