#!/usr/bin/env bash
# Builds the tests with a sanitizer into a folder of its own and runs them.
#   asan       AddressSanitizer + UndefinedBehaviorSanitizer, the whole suite (build-asan/)
#   asan-core  the same without the window's suites, which need the Qt program (build-asan/)
#   tsan       ThreadSanitizer, the suites that run threads (build-tsan/)
# Only what the run needs is built: no benchmarks, and line tables instead
# of full debug information, which is enough for the sanitizers' reports.
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-asan}"
bash scripts/setup-deps.sh

ui=OFF
case "$kind" in
  asan|asan-core)
    [ "$kind" = asan ] && ui=ON
    dir=build-asan
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    export ASAN_OPTIONS="detect_stack_use_after_return=1:strict_init_order=1:abort_on_error=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    ;;
  tsan)
    dir=build-tsan
    flags="-fsanitize=thread -fno-omit-frame-pointer"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
    ;;
  *)
    echo "usage: $0 [asan|asan-core|tsan]" >&2
    exit 2
    ;;
esac

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
  -DCMAKE_CXX_FLAGS="$flags -O1" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" \
  -DVANTORIX_BUILD_BENCH=OFF -DVANTORIX_BUILD_UI="$ui" -DVANTORIX_WERROR=OFF >/dev/null

if [ "$kind" != tsan ]; then
  cmake --build "$dir"
  cd "$dir"
  # The kill tests start and kill a helper program hundreds of times: they
  # test the file system's atomic rename, not our memory use, and a
  # sanitized start-up makes them the longest part of the run.
  exec ctest --output-on-failure --timeout 600 -j2 -E 'KillDuringSaveTest'
fi

# The units whose code runs worker, event or lighting threads. They are
# built into their folders' programs and run through CTest by the suites
# they declare, two at a time.
thread_units=(platform/worker_test platform/event_loop_test platform/manual_clock_test platform/task_queue_test
              devicelink/command_channel_test lighting/lighting_clock_test devices/device_work_queue_test
              devices/device_manager_test devices/quillon_usb_device_test devices/keyboard_device_test
              devices/mouse_device_test devices/mousepad_device_test devices/za6533_device_test
              screen/keyboard_screen_test screen/screen_upload_test devices/hot_plug_test
              devices/resume_lighting_test sdkserver/sdk_server_test)
programs=()
suites=()
for unit in "${thread_units[@]}"; do
  programs+=("${unit%%/*}_tests")
  suites+=($(grep -ohE '^(TEST|TEST_F|TEST_P|TYPED_TEST)\(\s*\w+' "tests/$unit.cpp" | sed -E 's/.*\(\s*//'))
done
programs=($(printf '%s\n' "${programs[@]}" | sort -u))
suites=($(printf '%s\n' "${suites[@]}" | sort -u))
cmake --build "$dir" --target "${programs[@]}"
cd "$dir"
# Parameterised cases are named <instance>/<suite>.<case>/<n>.
exec ctest --output-on-failure --timeout 600 -j2 -R "(^|/)($(IFS='|'; echo "${suites[*]}"))\."
