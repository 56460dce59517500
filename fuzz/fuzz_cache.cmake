# Initial cache of the fuzz build (cmake -C fuzz/fuzz_cache.cmake): only the
# libraries the targets need, every one of them built with the fuzzer's
# coverage hooks and the address and undefined-behaviour checks, so a fault
# inside a library stops the run where it happens.
set(VANTORIX_BUILD_FUZZ ON CACHE BOOL "")
set(VANTORIX_BUILD_UI OFF CACHE BOOL "")
set(VANTORIX_BUILD_TESTS OFF CACHE BOOL "")
set(VANTORIX_BUILD_BENCH OFF CACHE BOOL "")
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(CMAKE_CXX_FLAGS
    "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    CACHE STRING "")
