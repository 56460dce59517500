#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-tools-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libqt6opengl6-dev
  libgl-dev libxkbcommon-dev
  libjsoncpp-dev
  libopencv-imgcodecs-dev libopencv-videoio-dev libopencv-imgproc-dev libopencv-core-dev
  libcurl4-openssl-dev
  libsystemd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev
  xvfb xauth dbus dbus-x11
  fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
