#!/usr/bin/env bash
# scripts/start.sh, the last step of scripts/run.sh, starts the simulated
# devices whenever no supported device is attached, with a display and
# without one.
#   start_script_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# Stand-ins for the two programs: the tool's list prints what a row says;
# the program notes what it was started with.
fake="$work/fake"
mkdir -p "$fake"
cat >"$fake/vantorix-cli" <<'FAKE'
#!/usr/bin/env bash
printf '%b' "$FAKE_LIST_OUTPUT"
exit "$FAKE_LIST_EXIT"
FAKE
cat >"$fake/vantorix" <<'FAKE'
#!/usr/bin/env bash
echo "simulate=${VANTORIX_SIMULATE:-} args=$*" >"$FAKE_STARTED"
FAKE
chmod +x "$fake/vantorix-cli" "$fake/vantorix"

device_line='/dev/hidraw3 vid=0x320f pid=0x5055 mi=3 col=0 kind=1 role=0 usage=ff1c:0092 product=kb-a'
# name | list output | list exit | VANTORIX_SIMULATE before | display | expected start
rows=(
  "no device|no supported device is attached\n|0||:7|simulate=all args="
  "no device, no display|no supported device is attached\n|0|||simulate=all args=--screenshot $fake/screenshot.png"
  "no HID interfaces to look at||1||:7|simulate=all args="
  "a device|${device_line}\n|0||:7|simulate= args="
  "a device that cannot be opened|${device_line} (cannot be opened)\n|1||:7|simulate= args="
  "simulated products chosen|no supported device is attached\n|0|kb-a|:7|simulate=kb-a args="
)
for row in "${rows[@]}"; do
  IFS='|' read -r name output status simulate display expected <<<"$row"
  rm -f "$work/started"
  env -u WAYLAND_DISPLAY DISPLAY="$display" VANTORIX_SIMULATE="$simulate" FAKE_LIST_OUTPUT="$output" \
    FAKE_LIST_EXIT="$status" FAKE_STARTED="$work/started" \
    bash "$source_dir/scripts/start.sh" "$fake" >"$work/out" 2>&1 || true
  got="$(cat "$work/started" 2>/dev/null || echo "not started: $(cat "$work/out")")"
  if [ "$got" != "$expected" ]; then
    echo "FAIL $name: expected '$expected', got '$got'"
    failures=$((failures + 1))
  fi
done

# The user's path: the real tool and program, no display, no device. A
# machine with a supported device on it cannot show this.
if "$build/vantorix-cli" list 2>/dev/null | grep -q ' vid=0x'; then
  echo "a supported device is attached here: the path without one is not tried"
  [ "$failures" -eq 0 ] || exit 1
  exit 77
fi
real="$work/build"
mkdir -p "$real" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
ln -s "$build/vantorix" "$real/vantorix"
ln -s "$build/vantorix-cli" "$real/vantorix-cli"
env -u DISPLAY -u WAYLAND_DISPLAY -u VANTORIX_SIMULATE -u DBUS_SESSION_BUS_ADDRESS \
  HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
  XDG_STATE_HOME="$work/home/state" XDG_RUNTIME_DIR="$work/runtime" \
  VANTORIX_DEBUG_FILE="$work/debug.log" \
  timeout 120 bash "$source_dir/scripts/start.sh" "$real" >"$work/out" 2>&1 || {
  echo "FAIL the script without a display: $(cat "$work/out")"
  failures=$((failures + 1))
}
if [ ! -s "$real/screenshot.png" ]; then
  echo "FAIL no picture of the window was saved: $(cat "$work/out")"
  failures=$((failures + 1))
fi
# Each simulated device that arrives is noted in the program's debug lines.
if ! grep -q "添加一个键盘设备" "$work/debug.log" 2>/dev/null; then
  echo "FAIL the program started without the simulated devices: $(cat "$work/out")"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "start.sh: every case passed"
[ "$failures" -eq 0 ]
