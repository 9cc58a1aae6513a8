#!/usr/bin/env bash
# Makes the Debian package build-package/package/tolvik_<version>_amd64.deb in a build of its
# own with Debian's build flags (hardening), then checks it with lintian where that is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}"
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVIK_DEBIAN_BUILD_FLAGS=ON "${launcher[@]}" >/dev/null
cmake --build build-package
cpack --config build-package/CPackConfig.cmake -B build-package/package
deb=$(ls build-package/package/tolvik_*.deb)
echo "$deb"
if command -v lintian >/dev/null; then
  lintian --info --display-info --fail-on error,warning,info "$deb"
else
  echo "lintian is not installed (apt install lintian): the package was not checked" >&2
fi
