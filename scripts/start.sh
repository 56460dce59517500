#!/usr/bin/env bash
# Starts the built program from BUILD_DIR (default: build). Without a
# supported device attached it runs on the simulated device set; without a
# display it runs under Xvfb and saves a picture of its window instead.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

# `list` names every supported interface it finds on a line of its own; on a
# machine without one it prints a sentence saying so (and exits 0), or
# nothing when it cannot look: neither is a device.
supported_device_attached() {
  local found
  found="$("$build/vantorix-cli" list 2>/dev/null || true)"
  grep -q ' vid=0x' <<<"$found"
}

if [ -x "$build/vantorix" ]; then
  if [ -z "${VANTORIX_SIMULATE:-}" ] && ! supported_device_attached; then
    echo "No supported device found: starting with the simulated devices (VANTORIX_SIMULATE=all)."
    export VANTORIX_SIMULATE=all
  fi
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running under Xvfb; a screenshot of the window goes to $build/screenshot.png."
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/vantorix" --screenshot "$build/screenshot.png"
  fi
  exec "$build/vantorix"
fi

# Until the window lands, show what the command line tool finds.
simulate=()
if ! supported_device_attached; then
  echo "No supported device found: listing the simulated devices."
  simulate=(--simulate)
fi
exec "$build/vantorix-cli" "${simulate[@]}" list
