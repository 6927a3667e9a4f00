#!/usr/bin/env bash
# Builds the program and runs it on an embedded database with demo data.
# The program folder is build/bin (beside the executable): config.ini, base/, DBSat/, Reportes/, Log/.
#   scripts/run.sh           keeps the data of earlier runs
#   scripts/run.sh --reset   starts again from fresh demo databases
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target TolvarPDV tolvar-mkfolder
folder=build/bin
if [ "${1:-}" = "--reset" ] || [ ! -f "$folder/base/ventas.fdb" ]; then
  ./build/bin/tolvar-mkfolder "$folder" --demo
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1366x768x24" ./build/bin/TolvarPDV
fi
exec ./build/bin/TolvarPDV
