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

# The suites whose code runs worker, event or lighting threads.
thread_tests=(worker_test event_loop_test manual_clock_test task_queue_test command_channel_test
              lighting_clock_test device_work_queue_test device_manager_test quillon_usb_device_test keyboard_device_test
              mouse_device_test mousepad_device_test za6533_device_test keyboard_screen_test screen_upload_test
              hot_plug_test resume_lighting_test sdk_server_test)
cmake --build "$dir" --target "${thread_tests[@]}"
status=0
for t in "${thread_tests[@]}"; do
  echo "== $t"
  "$dir/tests/$t" --gtest_brief=1 || status=1
done
exit $status
