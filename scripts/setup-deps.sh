#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config lld clang libclang-rt-14-dev ccache
  qt6-base-dev qt6-tools-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libqt6opengl6-dev
  libgl-dev libxkbcommon-dev libxcb1-dev
  libjsoncpp-dev
  libopencv-imgcodecs-dev libopencv-videoio-dev libopencv-imgproc-dev libopencv-core-dev
  libcurl4-openssl-dev
  libsystemd-dev libudev-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev
  libpulse-dev pulseaudio pulseaudio-utils
  xvfb xauth dbus dbus-x11
  nodejs
  fonts-wqy-microhei
  desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Node builds that come with their own npm need no Debian npm package.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Four build trees share the compiler cache; ccache's default of 5 GB would
# let one tree's compilations push out another's.
if command -v ccache >/dev/null 2>&1 && [ "$(ccache --get-config max_size)" = "5.0G" ]; then
  ccache --set-config max_size=20G
fi

# The published lighting-client library the server's test drives it with;
# kept beside the test and out of the repository.
sdk_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/sdkserver"
if [ ! -f "$sdk_tests/node_modules/openrgb-sdk/package.json" ]; then
  echo "Installing the openrgb-sdk client for the lighting-client server test"
  npm install --silent --no-save --no-package-lock --no-audit --no-fund --prefix "$sdk_tests" openrgb-sdk@0.6.0
fi
