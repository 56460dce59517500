#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_WERROR="${VANTORIX_WERROR:-OFF}"
cmake --build build
cd build
ctest --output-on-failure --timeout 300 -j2
