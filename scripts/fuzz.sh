#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs them, one
# after the other, each for a bounded time on a scratch copy of its seed
# corpus (fuzz/corpus/<target>), so a run never grows the project's corpus.
# Fails when any target finds a crash, a leak or a hang; the input that did
# it is kept in build-fuzz/artifacts/<target>/.
#
#   scripts/fuzz.sh [target|all] [seconds]      (default: all, 60 s each)
#
# Set VANTORIX_BUILD_LOCK to a lock file to build under flock(1).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
build="$root/build-fuzz"
which=${1:-all}
seconds=${2:-60}

# Each target and the longest input it is given: a little above its largest
# real file, so the fuzzer spends its time on shapes, not on length.
declare -A max_len=(
  [hid_descriptor]=4200      # the kernel's limit is 4096 bytes
  [json_text]=8192
  [profile_files]=16384      # room for a profile of some dozens of keys
  [macro_files]=8192
  [data_files]=8192
  [device_replies]=8192      # some hundred replies of 65 bytes
  [picture_import]=16384
)
targets=(hid_descriptor json_text profile_files macro_files data_files device_replies picture_import)

# device_replies starts threads and keeps one simulator for every input, so
# the per-input leak check would scan its heap after nearly every input and
# take two thirds of the time; LeakSanitizer still checks when the run ends.
declare -A extra=([device_replies]=-detect_leaks=0)

if [[ $which != all ]]; then
  if [[ -z ${max_len[$which]+set} ]]; then
    echo "fuzz.sh: no target '$which' (targets: ${targets[*]})" >&2
    exit 2
  fi
  targets=("$which")
fi

if [[ ! -f $build/CMakeCache.txt ]]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -C "$root/fuzz/fuzz_cache.cmake" >/dev/null
fi
lock=()
if [[ -n ${VANTORIX_BUILD_LOCK:-} ]]; then
  lock=(flock "$VANTORIX_BUILD_LOCK")
fi
"${lock[@]}" cmake --build "$build" --target "${targets[@]/#/fuzz_}"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantorix-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The targets write their files under TMPDIR and sync each: on tmpfs that
# costs nothing. A target that crashes leaves its files; the trap removes them.
files=$scratch/files
if [[ -d /dev/shm && -w /dev/shm ]]; then
  files=$(mktemp -d /dev/shm/vantorix-fuzz-files.XXXXXX)
fi
mkdir -p "$files"
trap 'rm -rf "$scratch" "$files"' EXIT
export TMPDIR=$files
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for target in "${targets[@]}"; do
  corpus="$scratch/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  cp "$root/fuzz/corpus/$target/." "$corpus/" -r
  echo "== $target: ${seconds} s"
  # -timeout: one input taking longer than this is a hang.
  if ! "$build/fuzz_$target" "$corpus" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
      -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/" -print_final_stats=1 ${extra[$target]:-} \
      >"$scratch/$target.log" 2>&1; then
    tail -n 60 "$scratch/$target.log" >&2
    failed+=("$target")
  else
    grep -E '^stat::number_of_executed_units|Done [0-9]+ runs' "$scratch/$target.log" || true
  fi
done

if (( ${#failed[@]} )); then
  echo "fuzz.sh: findings in: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
echo "fuzz.sh: no findings in ${targets[*]}"
