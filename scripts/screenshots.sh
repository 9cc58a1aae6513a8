#!/usr/bin/env bash
# Draws each window in a given state on a virtual X server and saves it under docs/screenshots/.
# Needs the Debian packages xvfb and xauth (apt-get install xvfb xauth); no test needs them.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: install the Debian packages xvfb and xauth" >&2
  exit 1
fi
[ -f build/CMakeCache.txt ] || bash scripts/build.sh
cmake --build build --target ui_screenshots
xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/ui/ui_screenshots docs/screenshots
