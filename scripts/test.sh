#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage_times.sh
stage "setup" bash scripts/setup-deps.sh
stage "configure" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTORIX_WERROR="${VANTORIX_WERROR:-OFF}" --log-level=WARNING
stage "build" cmake --build build
cd build
stage "tests" ctest --output-on-failure --timeout 300 -j2
