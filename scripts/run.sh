#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Without a
# supported device attached it runs on the simulated device set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

exec bash scripts/start.sh build
