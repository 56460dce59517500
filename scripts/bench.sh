#!/usr/bin/env bash
# Builds the benchmarks in build/ and runs each of them; arguments go to every
# benchmark program (for example --benchmark_filter=Transact).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_BUILD_BENCH=ON
cmake --build build --target benchmarks
for program in build/bench/*_bench; do
  echo "== $(basename "$program")"
  "$program" "$@"
done
