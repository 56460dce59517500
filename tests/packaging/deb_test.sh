#!/usr/bin/env bash
# The .deb that CPack builds holds every installed file in its place, and the
# programs unpacked from it find their data under their own prefix.
#   deb_test.sh BUILD_DIR CPACK
set -euo pipefail
build="$1"
cpack="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build" && "$cpack" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/out/*.deb)"
dpkg-deb --field "$deb" Package | grep -qx vantorix
dpkg-deb --field "$deb" Depends | grep -q "libqt6widgets6" || { echo "no Qt dependency recorded"; exit 1; }
dpkg -x "$deb" "$work/root"

expected=(
  usr/bin/vantorix
  usr/bin/vantorix-cli
  usr/bin/vantorix-audio-capture
  usr/lib/vantorix/vantorix-picture-codec.so
  usr/share/vantorix/DefaultData
  usr/share/vantorix/skin/main.ui
  usr/share/vantorix/skin/lan_en.xml
  usr/lib/udev/rules.d/70-vantorix.rules
  usr/share/applications/org.vantorix.Vantorix.desktop
  usr/share/metainfo/org.vantorix.Vantorix.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/org.vantorix.Vantorix.svg
  usr/share/dbus-1/services/org.vantorix.Vantorix.service
  usr/share/dbus-1/interfaces/org.vantorix.Vantorix.xml
)
for file in "${expected[@]}"; do
  [ -e "$work/root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
grep -qx "Exec=/usr/bin/vantorix" "$work/root/usr/share/dbus-1/services/org.vantorix.Vantorix.service" \
  || { echo "the D-Bus service does not start the installed program"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/org.vantorix.Vantorix.desktop"
fi

# The unpacked command line finds the default profiles under its own prefix:
# a factory-new simulated keyboard shows the default profile's lighting.
XDG_DATA_HOME="$work/home/data" XDG_STATE_HOME="$work/home/state" \
  "$work/root/usr/bin/vantorix-cli" --simulate=kb-b show kb-b >"$work/show.json"
grep -q '"SelectItem"' "$work/show.json" || { cat "$work/show.json"; exit 1; }
# It loads the picture codec from its own prefix, not from the build.
XDG_DATA_HOME="$work/home/data" XDG_STATE_HOME="$work/home/state" VANTORIX_DEBUG=1 \
  "$work/root/usr/bin/vantorix-cli" --simulate=kb-b screen export kb-b "$work/frame.png" >"$work/export.log" 2>&1 \
  || { cat "$work/export.log"; exit 1; }
grep -qx "picture codec: $work/root/usr/lib/vantorix/vantorix-picture-codec.so" "$work/export.log" \
  || { grep "picture codec" "$work/export.log"; echo "the picture codec was not taken from the package"; exit 1; }
echo "package ok: $(basename "$deb")"
