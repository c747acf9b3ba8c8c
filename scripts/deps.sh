#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the embedded database need.
# Only what is missing is installed; runs apt-get through sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-psql libgl-dev qt6-translations-l10n
  libpq-dev postgresql-15 postgresql-15-orafce postgresql-contrib
  libcurl4-openssl-dev libssl-dev libpugixml-dev nlohmann-json3-dev libxlsxwriter-dev libqpdf-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libzint-dev  # the Interleaved 2 of 5 bar code of bank slips
  fonts-dejavu-core xvfb xauth poppler-utils unzip python3
  cups-client  # lp: the page printer's raw pages to a dot-matrix printer's queue
  libzip-dev libreoffice-writer-nogui  # document templates: ODT filled in memory, PDF by LibreOffice headless
  libreoffice-calc-nogui  # the spreadsheet export is read back by the office suite in the tests
  unixodbc-dev odbc-postgresql  # the NFS-e key dialog writes the document manager's table over ODBC
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
