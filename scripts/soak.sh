#!/usr/bin/env bash
# The shop-day soak (tests/soak/jornada.cpp), outside the test suite: builds it, makes the test
# templates when missing, and runs ten minutes of six registers, two back offices, counts,
# cancellations and a backup every two minutes on a private Firebird server, killing processes
# at random; prints the counts and exits 1 on any fault. TOLVAR_JORNADA_MS shortens or
# lengthens the day; extra arguments go to the build (e.g. -j2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target soak_jornada --target tolvar-mkfolder "$@"
cd build
mkdir -p fblock
if [ ! -d test-templates/demo ]; then
  FIREBIRD_LOCK="$PWD/fblock" QT_QPA_PLATFORM=offscreen bin/tolvar-mkfolder --templates "$PWD/test-templates"
fi
FIREBIRD_LOCK="$PWD/fblock" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 tests/soak_jornada
