#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Without a
# supported device attached it runs on the simulated device set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

if [ -x build/vantorix ]; then
  if [ -z "${VANTORIX_SIMULATE:-}" ] && [ -z "$(build/vantorix-cli list 2>/dev/null)" ]; then
    echo "No supported device found: starting with the simulated devices (VANTORIX_SIMULATE=all)."
    export VANTORIX_SIMULATE=all
  fi
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running under Xvfb; a screenshot of the window goes to build/screenshot.png."
    exec xvfb-run -a -s "-screen 0 1280x800x24" build/vantorix --screenshot build/screenshot.png
  fi
  exec build/vantorix
fi

# Until the window lands, show what the command line tool finds.
simulate=()
if [ -z "$(build/vantorix-cli list 2>/dev/null)" ]; then
  echo "No supported device found: listing the simulated devices."
  simulate=(--simulate)
fi
exec build/vantorix-cli "${simulate[@]}" list
