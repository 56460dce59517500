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
  usr/share/doc/vantorix/copyright
)
for file in "${expected[@]}"; do
  [ -e "$work/root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
grep -qx "Exec=/usr/bin/vantorix" "$work/root/usr/share/dbus-1/services/org.vantorix.Vantorix.service" \
  || { echo "the D-Bus service does not start the installed program"; exit 1; }
command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is missing (scripts/setup-deps.sh)"; exit 1; }
desktop-file-validate "$work/root/usr/share/applications/org.vantorix.Vantorix.desktop"
# Only our own files: nothing from the source control's bookkeeping.
if find "$work/root" -name '.git*' | grep .; then echo "source control files in the package"; exit 1; fi
head -1 "$work/root/usr/share/doc/vantorix/copyright" \
  | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  || { echo "the copyright file is not in the machine-readable format"; exit 1; }

# The maintainer scripts: udev takes the rule for devices already attached,
# no ldconfig for the private module, and no failure without udev.
dpkg-deb --control "$deb" "$work/control"
grep -q "udevadm control --reload-rules && udevadm trigger --subsystem-match=hidraw" "$work/control/postinst" \
  || { echo "the postinst does not apply the udev rule to attached devices"; exit 1; }
if grep -l ldconfig "$work/control"/*; then echo "ldconfig runs for a private module"; exit 1; fi
for path in /nonexistent "$PATH"; do
  PATH="$path" /bin/sh "$work/control/postinst" configure || { echo "the postinst fails with PATH=$path"; exit 1; }
done

# A plain install lists every file it made, the D-Bus service included.
DESTDIR="$work/installed" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; exit 1; }
grep -q "/usr/share/dbus-1/services/org.vantorix.Vantorix.service$" "$build/install_manifest.txt" \
  || { echo "the D-Bus service file is not in the install manifest"; exit 1; }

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
