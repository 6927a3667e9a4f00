#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent and quick when everything is already there.
set -euo pipefail

# cups-daemon, cups (its socket:// backend for network printers) and cups-filters (the PDF
# printer driver): the printing tests run a CUPS server of their own.
# libglib2.0-bin: gio, the desktop session's launcher, reads the autostart entry the program
# writes for the invoicing watchdog in its tests.
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev
  libqt6sql6 libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-server firebird3.0-utils firebird3.0-common
  libssl-dev zlib1g-dev libjpeg-dev
  libbenchmark-dev libxlsxwriter-dev libminizip-dev unzip
  socat xvfb xauth cups-client cups-daemon cups cups-filters fonts-dejavu-core poppler-utils
  libglib2.0-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # The engine package would start a server; embedded use needs none.
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
