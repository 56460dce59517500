#!/usr/bin/env bash
# Builds the benchmarks in build/, runs each of them and writes the table of
# figures against their goals to bench/results.md. Arguments go to every
# benchmark program (for example --benchmark_filter=Transact). Run it on a
# quiet machine: the figures are wall and CPU times.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_BUILD_BENCH=ON >/dev/null
cmake --build build --target benchmarks
out=build/bench/results
rm -rf "$out"
mkdir -p "$out"
for program in build/bench/*_bench; do
  name="$(basename "$program")"
  echo "== $name"
  "$program" --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@"
done
build/bench/results_table "$out" > bench/results.md
echo "== bench/results.md"
cat bench/results.md
