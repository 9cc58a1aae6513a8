#!/usr/bin/env bash
# Builds the project and makes the Debian package build/package/tolvik_<version>_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cpack --config build/CPackConfig.cmake -B build/package
ls build/package/tolvik_*.deb
