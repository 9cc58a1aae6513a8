#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with, and the second reader
# the mkmdb tests compare with. Idempotent: what is present is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 qt6-translations-l10n
  mdbtools mdbtools-dev
  libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  xdg-utils fonts-noto-cjk
  dpkg-dev file
  libzip-dev libpugixml-dev
  libssl-dev
  libicu-dev
  python3-openpyxl
  libxlsxwriter-dev
)
# Node may come from elsewhere than Debian, with its own npm; only a missing one is installed.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The second reader (npm package mdb-reader), installed once beside its script; the tests only
# run it. Without the network the tests that need it skip, so a failure here only warns.
reader=tests/mkmdb/second-reader
if [ ! -f "$reader/node_modules/mdb-reader/package.json" ]; then
  npm install --prefix "$reader" --no-audit --no-fund --no-package-lock --silent \
    || echo "warning: npm could not install mdb-reader; the second-reader tests will skip" >&2
fi
